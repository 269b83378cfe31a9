// Test doubles for the engine core tests: a behaviour that writes each of its steps into a
// shared journal and runs hooks the test sets, timed sequences that report what they did, and a
// scene source that builds scenes in code. Each test's fixture makes its own Engine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace fb::test {

/// Every step of every Probe, in order, as "<object name>.<step>".
std::vector<std::string>& journal();
/// The journal entries that start with `prefix` ("A." for object A).
std::vector<std::string> journal_of(const std::string& prefix);

/// What a checked-access fault reaches for.
enum class Fault { EmptyRef, IndexPastEnd, NegativeIndex, EmptyListEntry };

/// What a timed sequence reports; shared with the test so it outlives any engine.
struct Trace {
    int steps = 0;                 // steps begun (one per resume, the first included)
    bool finished = false;         // ran to its end
    bool frame_destroyed = false;  // the RAII guard inside the frame ran its destructor
    bool ran_past_end = false;     // reached code after the point where it must have ended
    std::uint64_t resumed_frame = 0;
    double resumed_game_time = 0, resumed_real_time = 0;
};
using TracePtr = std::shared_ptr<Trace>;
inline TracePtr make_trace() {
    return std::make_shared<Trace>();
}

class Probe : public Behaviour {
  public:
    using Hook = std::function<void(Probe&)>;
    Hook on_awake, on_enable_hook, on_start, on_update, on_late_update, on_disable_hook,
        on_destroy_hook;

    // Described fields, so checked-access errors can name them.
    Ref<GameObject> target;
    SceneList<int> items{1, 2, 3};
    SceneList<Ref<GameObject>> stops;
    Fault fault = Fault::EmptyRef;
    int pings = 0;

    void awake() override { step("awake", on_awake); }
    void on_enable() override { step("on_enable", on_enable_hook); }
    void start() override { step("start", on_start); }
    void update() override { step("update", on_update); }
    void late_update() override { step("late_update", on_late_update); }
    void on_disable() override { step("on_disable", on_disable_hook); }
    void on_destroy() override { step("on_destroy", on_destroy_hook); }

    /// Writes "<object name>.<text>" into the journal.
    void note(const std::string& text);
    /// Reaches for a missing reference or past the end of `items`, as `fault` says.
    void touch(Fault f);

    // Described operations.
    void Ping() {
        ++pings;
        note("Ping");
    }
    void Note(std::string text) { note(text); }
    void Touch() { touch(fault); }

    // Timed sequences (parameters by value; the trace is shared).
    enum class WaitKind { GameSeconds, RealSeconds, NextFrame };
    Sequence WaitOnce(WaitKind kind, double seconds, TracePtr t);
    Sequence TickForever(TracePtr t);
    Sequence DeactivateSelfNextFrame(TracePtr t);
    Sequence DestroySelfNextFrame(TracePtr t);
    Sequence DestroySelfAtOnce(TracePtr t);
    Sequence StopAllNextFrame(TracePtr t);
    Sequence FaultOnSecondStep(Fault f, TracePtr t);
    Sequence StartChildThenWait(TracePtr parent, TracePtr child);
    /// Notes "sequence <n>" in each of its `steps` steps, one per frame.
    Sequence NoteEachFrame(int steps);

    static void describe(ClassBuilder<Probe>& c);

  private:
    void step(const char* name, const Hook& hook);
};

/// A component that never ticks (no per-frame steps).
class Part : public Component {
  public:
    void awake() override;
};

/// Registers Probe and Part (once per process; later calls do nothing).
void register_core_test_classes();

/// Names parametrised cases by their `name` member.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& i) const {
        return i.param.name;
    }
};

/// Makes a described component, lets `setup` set it up, then attaches it (its creation step runs
/// at once when the object is active).
template <class T>
T& attach(GameObject& o, const std::function<void(T&)>& setup = {}) {
    const ClassInfo* info = ClassRegistry::global().find(typeid(T));
    auto made = ClassRegistry::global().create(*info);
    T& c = static_cast<T&>(*made);
    if (setup) setup(c);
    o.add_component(std::move(made));
    return c;
}

/// Scenes built in code, listed in build order.
class CodeScenes : public SceneSource {
  public:
    using Builder = std::function<void(Engine&, std::vector<std::unique_ptr<GameObject>>&)>;
    /// A scene whose builder makes its roots; `fails` makes every build fail with an error.
    void add(std::string name, Builder builder, bool fails = false);

    int index_of(std::string_view name) const override;
    std::string name_at(int index) const override;
    std::optional<PreparedScene> build(Engine& engine, std::string_view name,
                                       std::string& error) override;

  private:
    struct Entry {
        std::string name;
        Builder builder;
        bool fails;
    };
    std::vector<Entry> scenes_;
};

/// The common fixture: a fresh engine, an empty journal and a seeded generator.
class CoreTest : public ::testing::Test {
  protected:
    CoreTest();

    /// Runs `n` frames of `dt` seconds of real time.
    void frames(int n, double dt = 1.0 / 60);
    /// A new root object in the current scene.
    GameObject& root(const std::string& name) { return engine.create_object(name); }
    /// A new child object under `parent`.
    GameObject& child(GameObject& parent, const std::string& name);
    /// A root with a Probe on it.
    Probe& probe(const std::string& name, const std::function<void(Probe&)>& setup = {});
    /// The texts of the error lines logged so far.
    std::vector<std::string> errors() const;
    /// Scenes for the engine, made on first use.
    CodeScenes& scenes();

    Engine engine;

  private:
    CodeScenes* scenes_ = nullptr;
};

}  // namespace fb::test
