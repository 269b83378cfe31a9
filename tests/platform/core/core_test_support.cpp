/*
 * Implements the recording side of the core tests: engine callbacks on a Probe pass through
 * `step`, which writes to the journal and then runs the test's hook, while sequences report
 * through a shared Trace. A test builds objects with the CoreTest helpers, advances the engine
 * with `frames`, then compares the journal, the traces and the logged errors. The journal is one
 * list for the whole process, so the fixture's constructor must clear it before each test. Class
 * registration happens there too, because attaching a component looks its class up in the
 * registry.
 */
#include "tests/platform/core/core_test_support.h"

namespace fb::test {

std::vector<std::string>& journal() {
    // A function-local static is built on first use and outlives each fixture's engine, so steps
    // that run while an engine shuts down can still write to it.
    static std::vector<std::string> entries;
    return entries;
}

std::vector<std::string> journal_of(const std::string& prefix) {
    std::vector<std::string> out;
    // `rfind` with start position 0 can match only at the beginning, which makes this a prefix
    // test: "P.touched" finds "P.touched Stop" but not "Other.P.touched".
    for (const auto& e : journal())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

namespace {
/// Marks its trace when the coroutine frame holding it is destroyed.
struct FrameGuard {
    // Holding a share of the trace keeps it alive until the destructor has written to it, whether
    // the coroutine ends normally, by an exception or by being dropped while suspended.
    TracePtr trace;
    ~FrameGuard() { trace->frame_destroyed = true; }
};
}  // namespace

void Probe::note(const std::string& text) {
    journal().push_back(game_object().name() + "." + text);
}

// The note comes first, so a step is on record even if its hook throws, and what the hook writes
// follows it. Calling an empty `std::function` would throw, hence the test.
void Probe::step(const char* name, const Hook& hook) {
    note(name);
    if (hook) hook(*this);
}

// Each case builds its text before `note` is called, so a failed access leaves no "touched" entry.
// With a valid target, EmptyRef succeeds and records the target's name.
void Probe::touch(Fault f) {
    switch (f) {
        case Fault::EmptyRef:
            note("touched " + target->name());
            break;
        case Fault::IndexPastEnd:
            note("touched " + std::to_string(items[items.size()]));
            break;
        case Fault::NegativeIndex:
            note("touched " + std::to_string(items[-1]));
            break;
        case Fault::EmptyListEntry:
            // Needs at least one entry in `stops`: the index is valid and the fault lies in the
            // null reference stored there.
            note("touched " + stops[0]->name());
            break;
    }
}

// `steps` is 1 while waiting and 2 after the wait. The clocks are read after the resume, so a test
// can compare game time with real time.
Sequence Probe::WaitOnce(WaitKind kind, double seconds, TracePtr t) {
    FrameGuard guard{t};
    ++t->steps;
    switch (kind) {
        case WaitKind::GameSeconds:
            co_await wait_seconds(seconds);
            break;
        case WaitKind::RealSeconds:
            co_await wait_real_seconds(seconds);
            break;
        case WaitKind::NextFrame:
            co_await next_frame();
            break;
    }
    ++t->steps;
    t->resumed_frame = engine().frame_count();
    t->resumed_game_time = engine().time();
    t->resumed_real_time = engine().real_time();
    t->finished = true;
}

// Has no end of its own, so `finished` stays false and `frame_destroyed` is the sign that it was
// stopped.
Sequence Probe::TickForever(TracePtr t) {
    FrameGuard guard{t};
    for (;;) {
        ++t->steps;
        co_await next_frame();
    }
}

// The second wait is where the sequence has to end: `steps` stays at 2, and `ran_past_end` is set
// only if it is resumed once more.
Sequence Probe::DeactivateSelfNextFrame(TracePtr t) {
    FrameGuard guard{t};
    ++t->steps;
    co_await next_frame();
    ++t->steps;
    game_object().set_active(false);
    note("deactivated itself");  // the rest of this step still runs
    co_await next_frame();
    t->ran_past_end = true;
}

Sequence Probe::DestroySelfNextFrame(TracePtr t) {
    FrameGuard guard{t};
    ++t->steps;
    co_await next_frame();
    ++t->steps;
    engine().destroy(game_object());
    co_await next_frame();
    t->ran_past_end = true;
}

// Asks before its first wait, so the request comes from inside the sequence's first step.
Sequence Probe::DestroySelfAtOnce(TracePtr t) {
    FrameGuard guard{t};
    ++t->steps;
    engine().destroy(game_object());
    note("asked to be destroyed");  // still alive: the destruction waits for this step
    co_await next_frame();
    t->ran_past_end = true;
}

Sequence Probe::StopAllNextFrame(TracePtr t) {
    FrameGuard guard{t};
    ++t->steps;
    co_await next_frame();
    ++t->steps;
    // Called from a sequence that is itself among those stopped. The current step runs on to its
    // next wait, so "stopped all" is still written.
    stop_all_sequences();
    note("stopped all");
    co_await next_frame();
    t->ran_past_end = true;
}

Sequence Probe::FaultOnSecondStep(Fault f, TracePtr t) {
    FrameGuard guard{t};
    ++t->steps;
    note("sequence step 1");
    co_await next_frame();
    ++t->steps;
    note("sequence step 2");
    // A throw here unwinds the coroutine body: the guard marks the frame destroyed and the line
    // below is skipped.
    touch(f);
    t->ran_past_end = true;
}

Sequence Probe::StartChildThenWait(TracePtr parent, TracePtr child) {
    FrameGuard guard{parent};
    ++parent->steps;
    // The child is started, not awaited, so parent and child each wait for a frame on their own
    // and report to separate traces.
    start_sequence(WaitOnce(WaitKind::NextFrame, 0, child));
    co_await next_frame();
    ++parent->steps;
    parent->finished = true;
}

// Waits after each note, the last included: with 3 steps it writes 1, 2 and 3 and ends on the
// resume after that.
Sequence Probe::NoteEachFrame(int steps) {
    for (int i = 1; i <= steps; ++i) {
        note("sequence " + std::to_string(i));
        co_await next_frame();
    }
}

// These strings are the names that error lines, action lists and deferred calls use, so the tests'
// expected texts depend on them.
void Probe::describe(ClassBuilder<Probe>& c) {
    c.field("target", &Probe::target);
    c.field("items", &Probe::items);
    c.field("stops", &Probe::stops);
    c.op("Ping", &Probe::Ping);
    c.op("Note", &Probe::Note);
    c.op("Touch", &Probe::Touch);
}

void Part::awake() {
    journal().push_back(game_object().name() + ".part awake");
}

void register_core_test_classes() {
    auto& r = ClassRegistry::global();
    r.add<Probe>("Probe");
    r.add<Part>("Part");
}

// --- CodeScenes -------------------------------------------------------------------------------

void CodeScenes::add(std::string name, Builder builder, bool fails) {
    scenes_.push_back({std::move(name), std::move(builder), fails});
}

// The first scene added under a name wins; an unknown name gives -1.
int CodeScenes::index_of(std::string_view name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string CodeScenes::name_at(int index) const {
    // The negative check must come before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(scenes_.size())) return {};
    return scenes_[static_cast<std::size_t>(index)].name;
}

std::optional<PreparedScene> CodeScenes::build(Engine& engine, std::string_view name,
                                               std::string& error) {
    const int index = index_of(name);
    if (index < 0) {
        error = "no scene \"" + std::string(name) + "\"";
        return std::nullopt;
    }
    const Entry& entry = scenes_[static_cast<std::size_t>(index)];
    // Checked before the builder runs, so a failing scene creates no objects.
    if (entry.fails) {
        error = "scene \"" + entry.name + "\" is broken";
        return std::nullopt;
    }
    PreparedScene scene{entry.name, index, {}};
    // A scene without a builder is valid and simply has no roots.
    if (entry.builder) entry.builder(engine, scene.roots);
    return scene;
}

// --- CoreTest ---------------------------------------------------------------------------------

CoreTest::CoreTest() {
    register_core_test_classes();
    journal().clear();
    engine.seed_random(1);
}

void CoreTest::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine.step(dt);
}

GameObject& CoreTest::child(GameObject& parent, const std::string& name) {
    return parent.add_child(engine.make_detached(name));
}

Probe& CoreTest::probe(const std::string& name, const std::function<void(Probe&)>& setup) {
    // The setup runs before the component is attached, so even `on_awake` is set in time for the
    // creation step.
    return attach<Probe>(root(name), setup);
}

std::vector<std::string> CoreTest::errors() const {
    std::vector<std::string> out;
    for (const auto& e : engine.log().entries())
        if (e.level == Log::Level::Error) out.push_back(e.text);
    return out;
}

// The engine owns the source and the fixture keeps a plain pointer to it, so later calls add to
// the same scenes. Setting another source on the engine would leave that pointer dangling.
CodeScenes& CoreTest::scenes() {
    if (!scenes_) {
        auto owned = std::make_unique<CodeScenes>();
        scenes_ = owned.get();
        engine.set_scene_source(std::move(owned));
    }
    return *scenes_;
}

}  // namespace fb::test
