/*
 * Drives a console line by line and compares its JSON answers with the state of a real engine and
 * an in-memory store. A scene source written in code supplies one scene that loads and one that
 * fails, and small behaviours give the commands something to quit, fault on or destroy. The
 * fixture registers the classes, connects the store and scene source and loads the good scene
 * before a test body runs. Commands within a test share that state, so earlier lines affect later
 * ones. The last tests feed whole sessions through streams and check exit codes and answer counts.
 */
#include "app/console.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/classes.h"
#include "app/demo/lifecycle_probe.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/store/memory_store.h"
#include "platform/ui/widgets.h"

namespace fb {
namespace {

using json = nlohmann::json;

// Asks the game to quit, as the exit panel does.
class Quitter : public Behaviour {
  public:
    void Quit() { engine().quit(); }
    static void describe(ClassBuilder<Quitter>& c) { c.op("Quit", &Quitter::Quit); }
};

// Follows a reference the scene left empty.
class Faulty : public Behaviour {
  public:
    Ref<GameObject> target;
    // With the reference empty this call raises a fault, which the console test expects to find in
    // the log under the field's name.
    void Use() { target->set_active(false); }
    static void describe(ClassBuilder<Faulty>& c) {
        c.field("target", &Faulty::target);
        c.op("Use", &Faulty::Use);
    }
};

// Leaves the game from inside its own operation: destroys its object or reloads the scene,
// then goes on writing to itself, as a handler that ends a level does.
class Leaver : public Behaviour {
  public:
    int calls = 0;
    void Destroy() {
        engine().destroy(game_object());
        // Writes to a member after the destroy request, which is valid only while the engine puts
        // off the removal until the operation has returned.
        ++calls;
    }
    void Reload() {
        engine().load_scene("demo");
        // The same holds for a reload: the old scene's objects must outlive this write.
        ++calls;
    }
    static void describe(ClassBuilder<Leaver>& c) {
        c.op("Destroy", &Leaver::Destroy);
        c.op("Reload", &Leaver::Reload);
    }
};

// Adds a component by its registered name and returns it as the base type, so callers cast it to
// the class they named. The lookup result is dereferenced unchecked: the class must already be
// registered.
Component& add(GameObject& o, const char* class_name) {
    return *o.add_component(*ClassRegistry::global().find(class_name));
}

// Scenes built in code: "demo" (a probe, a text, a full-screen button that hides the probe,
// a quitter, a faulty behaviour) and "broken", which never builds.
class TestScenes : public SceneSource {
  public:
    // The inverse of name_at for the two known scenes; -1 stands for a name the build does not
    // have.
    int index_of(std::string_view name) const override {
        return name == "demo" ? 0 : name == "broken" ? 1 : -1;
    }
    std::string name_at(int index) const override {
        return index == 0 ? "demo" : index == 1 ? "broken" : "";
    }
    // Builds a fresh set of detached objects on every call, so a reload shares nothing with the
    // scene before it. A failure is reported through the error text together with an empty result.
    std::optional<PreparedScene> build(Engine& engine, std::string_view name,
                                       std::string& error) override {
        if (name == "broken") {
            error = "broken.json: Root: unknown class \"Nope\"";
            return std::nullopt;
        }
        PreparedScene scene{"demo", 0, {}};
        auto probe = engine.make_detached("Probe");
        // Half a second is exact in binary, so the field query and assert can compare it; the
        // deferred call test waits just longer than this.
        static_cast<demo::LifecycleProbe&>(add(*probe, "LifecycleProbe")).waitSeconds = 0.5f;
        probe->transform().set_local_position({1, 2, 3});
        auto title = engine.make_detached("Title");
        static_cast<ui::Text&>(add(*title, "Text")).text = "Hello";

        auto canvas = engine.make_detached("Canvas");
        add(*canvas, "Canvas");
        add(*canvas, "RectTransform");
        auto play = engine.make_detached("Play Button");
        auto& rect = static_cast<ui::RectTransform&>(add(*play, "RectTransform"));
        // Anchors at opposite corners with no extra size stretch the button over its whole parent,
        // so a press has an area to hit.
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {0, 0};
        add(*play, "Image");
        ActionCall hide;
        // An empty string from make_action_call means success. The call refers to the probe by
        // pointer, so it has to be made before the probe's owner is moved into the scene below.
        EXPECT_EQ(
            make_action_call(Value(Value::ObjectRef{probe.get()}), "SetActive", Value(false), hide),
            "");
        static_cast<ui::Button&>(add(*play, "Button")).onClick.add(hide);
        canvas->add_child(std::move(play));

        auto quitter = engine.make_detached("Quitter");
        add(*quitter, "Quitter");
        auto faulty = engine.make_detached("Faulty");
        add(*faulty, "Faulty");
        // The loop goes over pointers because elements of a braced list are const and could not be
        // moved from.
        for (auto* o : {&probe, &title, &canvas, &quitter, &faulty})
            scene.roots.push_back(std::move(*o));
        return scene;
    }
};

// Fixture with the good scene already loaded. Engine, store and console are new for each test,
// while the class registry is global to the process.
class ConsoleTest : public ::testing::Test {
  protected:
    ConsoleTest() {
        register_all_classes();
        ClassRegistry::global().add<Quitter>("Quitter");
        ClassRegistry::global().add<Faulty>("Faulty");
        ClassRegistry::global().add<Leaver>("Leaver");
        engine.set_store(&store);
        // The scene source and the class registrations must be in place before load_scene, which
        // builds its objects by class name.
        engine.set_scene_source(std::make_unique<TestScenes>());
        EXPECT_TRUE(engine.load_scene("demo"));
    }

    // Runs one line and parses its answer, checking on the way that the answer has no line break.
    // A line that gets no answer yields JSON null, so a comparison fails instead of dereferencing
    // an empty optional.
    json run(std::string_view line) {
        const auto answer = console.execute(line);
        if (!answer) return nullptr;
        EXPECT_EQ(answer->find('\n'), std::string::npos) << *answer;
        return json::parse(*answer);
    }

    MemoryStore store;
    Engine engine;
    Console console{engine, store};
};

TEST_F(ConsoleTest, BadCommandsAreAnsweredWithTheReasonAndTheSessionGoesOn) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"jump", "unknown command \"jump\""},
        {"advance", "usage: advance SECONDS"},
        {"advance -1", "number -1 is out of range 0..86400"},
        {"advance soon", "expected a number, got \"soon\""},
        {"advance nan", "expected a number, got \"nan\""},
        {"frames 1.5", "expected a whole number, got \"1.5\""},
        {"set-int Coins 2147483648", "number 2147483648 is out of range -2147483648..2147483647"},
        {"set-int Coins", "usage: set-int KEY N"},
        {"active Nowhere", "no object at \"Nowhere\""},
        {"enabled Probe Nope", "unknown class \"Nope\""},
        {"enabled Title LifecycleProbe", "object \"Title\" has no LifecycleProbe component"},
        {"text Probe", "object \"Probe\" has no Text component"},
        {"text \"Title", "unterminated quote in the command line"},
        {"field Probe LifecycleProbe speed",
         "class LifecycleProbe has no field \"speed\" (fields: waitSeconds, logEveryFrame)"},
        {"call Probe LifecycleProbe Ping 3", "operation Ping takes no argument"},
        {"call Probe GameObject SetActive", "operation SetActive needs an argument"},
        {"call Probe GameObject SetActive maybe", "expected true or false, got \"maybe\""},
        {"key Q down",
         "unknown key \"Q\" (keys: R, LeftShift, Back, Space, Enter, Left, Right, "
         "Up, Down, F11, F12, W, A, S, D, C)"},
        {"key R sideways", "expected down or up, got \"sideways\""},
        {"device network maybe", "expected on or off, got \"maybe\""},
        {"load nowhere", "cannot load scene \"nowhere\": the build has no such scene"},
        {"load broken", "broken.json: Root: unknown class \"Nope\""},
        {"load 1", "broken.json: Root: unknown class \"Nope\""},
        {"load 7", "cannot load scene 7: the build has no scene at that index"},
    };
    // The whole answer is compared, so an error must carry exactly these two members and the exact
    // wording.
    for (const auto& c : cases) {
        const json answer = run(c.line);
        EXPECT_EQ(answer, (json{{"ok", false}, {"error", c.error}})) << c.line;
    }
    // Each bad line counts once as a failed command and not as a failed assert;
    // run_console_session treats the two kinds differently in its exit code.
    EXPECT_EQ(console.failed_commands(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(console.failed_asserts(), 0);
    EXPECT_FALSE(console.finished());
    // The failed loads left the current scene in place.
    EXPECT_EQ(run("scene")["value"], (json{{"name", "demo"}, {"index", 0}}));
}

TEST_F(ConsoleTest, QueriesAndStoreCommandsAnswerTheirValues) {
    // The rows run in order against one engine and store, so their order is part of the test: the
    // second get-int sees -50, and each device row repeats the settings changed by the rows above
    // it. Unquoted text loses its outer spaces, while quoted text keeps them.
    const struct {
        const char* line;
        json value;
    } cases[] = {
        {"set-int Coins 1000", 1000},
        {"get-int Coins", 1000},
        {"set-int Coins -50", -50},
        {"get-int Coins", -50},
        {"get-int Missing", 0},
        {"set-text Name  Big Bus ", "Big Bus"},
        {"set-text Pad \"  x \"", "  x "},
        {"set-text Empty \"\"", ""},
        {"set-text Quote \"say \\\"hi\\\"\"", "say \"hi\""},
        {"get-text Name", "Big Bus"},
        {"get-text Coins", ""},
        {"keys",
         {{"Coins", -50},
          {"Empty", ""},
          {"Name", "Big Bus"},
          {"Pad", "  x "},
          {"Quote", "say \"hi\""}}},
        {"scene", {{"name", "demo"}, {"index", 0}}},
        {"load 0", {{"name", "demo"}, {"index", 0}}},
        {"active Probe", {{"active_self", true}, {"active_in_hierarchy", true}}},
        {"active Canvas/Play Button", {{"active_self", true}, {"active_in_hierarchy", true}}},
        {"enabled Probe LifecycleProbe", true},
        {"text Title", "Hello"},
        {"field Probe LifecycleProbe waitSeconds", 0.5},
        {"field Probe LifecycleProbe logEveryFrame", false},
        {"field Faulty Faulty target", nullptr},
        {"field \"Canvas/Play Button\" Image sprite", ""},
        {"transform Probe",
         {{"position", {1, 2, 3}},
          {"euler", {0, 0, 0}},
          {"scale", {1, 1, 1}},
          {"local_position", {1, 2, 3}},
          {"local_euler", {0, 0, 0}},
          {"local_scale", {1, 1, 1}}}},
        {"time-scale 0.5", 0.5},
        {"device memory 512",
         {{"memory_mb", 512}, {"network", true}, {"screen", {1280, 720}}, {"editor", false},
          {"tilt", {0, 0, -1}}, {"input_mode", "TouchScreen"}, {"sleep", "system"}}},
        {"device network off",
         {{"memory_mb", 512}, {"network", false}, {"screen", {1280, 720}}, {"editor", false},
          {"tilt", {0, 0, -1}}, {"input_mode", "TouchScreen"}, {"sleep", "system"}}},
        {"device screen 800 600",
         {{"memory_mb", 512}, {"network", false}, {"screen", {800, 600}}, {"editor", false},
          {"tilt", {0, 0, -1}}, {"input_mode", "TouchScreen"}, {"sleep", "system"}}},
        {"device tilt 0.5 0 -0.5",
         {{"memory_mb", 512}, {"network", false}, {"screen", {800, 600}}, {"editor", false},
          {"tilt", {0.5, 0, -0.5}}, {"input_mode", "TouchScreen"}, {"sleep", "system"}}},
        {"device input-mode SteeringWheel",
         {{"memory_mb", 512}, {"network", false}, {"screen", {800, 600}}, {"editor", false},
          {"tilt", {0.5, 0, -0.5}}, {"input_mode", "SteeringWheel"}, {"sleep", "system"}}},
        {"device sleep never",
         {{"memory_mb", 512}, {"network", false}, {"screen", {800, 600}}, {"editor", false},
          {"tilt", {0.5, 0, -0.5}}, {"input_mode", "SteeringWheel"}, {"sleep", "never"}}},
    };
    for (const auto& c : cases) {
        const json answer = run(c.line);
        // Expected fractions are compared with a tolerance and checked to be numbers first; other
        // values must match the whole answer exactly.
        if (c.value.is_number_float()) {
            ASSERT_TRUE(answer["value"].is_number()) << c.line << ": " << answer;
            EXPECT_NEAR(answer["value"].get<double>(), c.value.get<double>(), 1e-6) << c.line;
        } else {
            EXPECT_EQ(answer, (json{{"ok", true}, {"value", c.value}})) << c.line;
        }
    }
    // Reads the store and engine directly, to show that the commands changed them and did not
    // merely echo their arguments.
    EXPECT_EQ(store.get_int("Coins"), -50);
    EXPECT_EQ(engine.device().screen_width, 800);
    EXPECT_EQ(engine.sleep_timeout(), SleepTimeout::NeverSleep);
    EXPECT_EQ(run("device input-mode TouchScreen")["value"]["input_mode"], "TouchScreen");
}

TEST_F(ConsoleTest, AdvanceRunsWholeFramesOfOneSixtiethUntilTheTimeHasPassed) {
    // Time is rounded up to whole frames: 1.01 s is 60.6 frames and runs 61, and 0.0166666 s, a
    // little under one frame, runs 1. Exact multiples must not gain a frame from rounding, so 0.5
    // s stays at 30.
    const struct {
        const char* line;
        int frames;
    } cases[] = {{"advance 0", 0},  {"advance 0.0166666", 1}, {"advance 0.5", 30},
                 {"advance 1", 60}, {"advance 1.01", 61},     {"frames 0", 0},
                 {"frames 7", 7}};
    for (const auto& c : cases) {
        // The frame count keeps growing across the rows, so only the difference is compared.
        const auto before = engine.frame_count();
        EXPECT_EQ(run(c.line)["value"], c.frames) << c.line;
        EXPECT_EQ(engine.frame_count() - before, static_cast<std::uint64_t>(c.frames)) << c.line;
    }
}

TEST_F(ConsoleTest, TimeScaleSlowsGameTimeButNotRealTime) {
    run("time-scale 0");
    run("advance 1");
    run("time-scale 2");
    run("advance 1");
    const json t = run("time")["value"];
    // Both clocks read 2 by different sums: real time is 1 + 1, game time is 1 x 0 + 1 x 2. Frames
    // are still run at scale 0, which gives 120 in total.
    EXPECT_NEAR(t["real_time"].get<double>(), 2.0, 1e-6);
    EXPECT_NEAR(t["game_time"].get<double>(), 2.0, 1e-6);  // frozen, then twice as fast
    EXPECT_EQ(t["frame"], 120);
    EXPECT_EQ(t["time_scale"], 2.0);
}

TEST_F(ConsoleTest, APressRunsTheButtonsHandlersAtOnceWithoutAFrame) {
    const auto frame = engine.frame_count();
    // The answer has no value member, only ok. The button's handler hides the probe, which makes
    // the click visible to the test.
    EXPECT_EQ(run("press Canvas/Play Button"), (json{{"ok", true}}));
    EXPECT_FALSE(engine.find("Probe")->active_self());
    EXPECT_EQ(engine.frame_count(), frame);

    // Shows the probe again, so that the second click, split into down and up, has something to
    // change.
    run("call Probe GameObject SetActive true");
    EXPECT_EQ(run("down Canvas/Play Button"), (json{{"ok", true}}));
    EXPECT_TRUE(engine.find("Probe")->active_self());  // a click needs the release too
    EXPECT_EQ(run("up Canvas/Play Button"), (json{{"ok", true}}));
    EXPECT_FALSE(engine.find("Probe")->active_self());

    const json refused = run("press Nowhere");
    EXPECT_EQ(refused["ok"], false);
    EXPECT_FALSE(refused["error"].get<std::string>().empty());
}

TEST_F(ConsoleTest, InputCommandsFeedTheNextFrameOnly) {
    run("key R down");
    run("pointer 10 20 down");
    run("mouse 3 -4");
    // Input is readable as soon as the command returns, before any frame has run.
    EXPECT_TRUE(engine.input().key_down(Key::R));
    EXPECT_TRUE(engine.input().pointer_held());
    EXPECT_EQ(engine.input().pointer_position(), Vec2(10, 20));
    EXPECT_EQ(engine.input().axis("Mouse X"), 3.0f);
    EXPECT_EQ(engine.input().axis("Mouse Y"), -4.0f);
    run("frames 1");
    // The frame uses up the one-time parts, the key's down edge and the mouse movement, while the
    // key itself stays held until it is released.
    EXPECT_FALSE(engine.input().key_down(Key::R));
    EXPECT_TRUE(engine.input().key(Key::R));
    EXPECT_EQ(engine.input().axis("Mouse X"), 0.0f);
    run("key R up");
    EXPECT_TRUE(engine.input().key_up(Key::R));
}

TEST_F(ConsoleTest, CallRunsAnOperationAndAFaultInItIsLoggedNotFatal) {
    EXPECT_EQ(run("call Probe LifecycleProbe InvokePing"), (json{{"ok", true}}));
    // InvokePing only schedules the ping. With waitSeconds at 0.5, 0.6 s (36 frames) is enough for
    // it to run.
    run("advance 0.6");
    EXPECT_TRUE(engine.log().contains("Probe: Ping ran (deferred call)"));

    const json answer = run("call Faulty Faulty Use");
    // A fault inside the operation still gives an ok answer, with the logged text attached,
    // because the command itself was carried out. That is why failed_commands stays at 0 below.
    EXPECT_EQ(answer["ok"], true);
    EXPECT_NE(answer["logged_error"].get<std::string>().find("target"), std::string::npos);
    const json errors = run("errors")["value"];
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["text"].get<std::string>().find("Faulty on \"Faulty\""), std::string::npos);
    EXPECT_EQ(console.failed_commands(), 0);
}

TEST_F(ConsoleTest, ACalledOperationThatEndsItsObjectFinishesBeforeTheObjectGoes) {
    // Both ways of ending the object are tried on a newly created one, since the round before has
    // removed its own.
    for (const char* op : {"Destroy", "Reload"}) {
        SCOPED_TRACE(op);
        GameObject& leaver = engine.create_object("Leaver");
        auto& component = *leaver.add_component<Leaver>();
        // A weak handle lets the test ask whether the component still exists without keeping it
        // alive or touching freed memory.
        const Weak<Leaver> alive(&component);
        EXPECT_EQ(run(std::string("call Leaver Leaver ") + op), (json{{"ok", true}}));
        ASSERT_TRUE(alive);  // still there: the change waits, like a button handler's
        // The count shows that the operation ran to its end, past the request that removes its
        // object.
        EXPECT_EQ(alive->calls, 1);
        run("frames 1");
        EXPECT_FALSE(alive);
        EXPECT_EQ(engine.find("Leaver"), nullptr);
        // After Destroy this is the untouched scene's probe; after Reload it is the one from the
        // rebuilt scene, which has no Leaver.
        EXPECT_NE(engine.find("Probe"), nullptr);
    }
    EXPECT_TRUE(run("errors")["value"].empty());
}

TEST_F(ConsoleTest, AssertsFailOnMismatchAndCountSeparately) {
    store.set_int("Coins", 4242);
    // Two log lines in a known order give the log asserts both a match and a wrong order to tell
    // apart.
    engine.log().debug("first");
    engine.log().debug("second");
    const struct {
        const char* line;
        bool holds;
    } cases[] = {
        {"assert-int Coins 4242", true},
        {"assert-int Coins 0", false},
        {"assert-text Title Hello", true},
        {"assert-text Title hello", false},
        {"assert-active Probe true", true},
        {"assert-active Probe false", false},
        {"assert-field Probe LifecycleProbe waitSeconds 0.5", true},
        {"assert-field Probe LifecycleProbe waitSeconds 0.6", false},
        {"assert-field Probe LifecycleProbe logEveryFrame false", true},
        {"assert-log second", true},
        {"assert-log third", false},
        {"assert-no-log third", true},
        {"assert-no-log first", false},
        {"assert-log-order first second", true},
        {"assert-log-order second first", false},
    };
    int failures = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.line)["ok"], c.holds) << c.line;
        // Adds 1 for a row expected to fail, so the expected total follows the table when rows are
        // added.
        failures += !c.holds;
    }
    EXPECT_EQ(console.failed_asserts(), failures);
    // Run after the count was compared, because this failure would raise it by one.
    EXPECT_EQ(run("assert-int Coins 0")["error"], "assert-int Coins: expected 0, got 4242");
}

TEST_F(ConsoleTest, EveryAnswerIsOneLineOfValidJson) {
    // The text has a raw line break, which would split an answer in two, and the byte ff, which is
    // never valid in UTF-8 and so cannot go into JSON unchanged.
    engine.log().error("two\nlines and a bad byte \xff");
    const auto answer = console.execute("log 1");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->find('\n'), std::string::npos);
    const json parsed = json::parse(*answer);
    EXPECT_EQ(parsed["value"][0]["level"], "error");
    // Nine characters cover "two", the line break and "lines". The break returns on parsing, so it
    // was escaped in the answer; what replaces the bad byte is left open.
    EXPECT_EQ(parsed["value"][0]["text"].get<std::string>().substr(0, 9), "two\nlines");
    // Comments and blank lines give no answer at all, rather than an empty one.
    EXPECT_FALSE(console.execute("   # a comment"));
    EXPECT_FALSE(console.execute(" \t"));
}

TEST_F(ConsoleTest, AddedCommandsAnswerLikeBuiltInOnes) {
    // A handler receives the words after the command name, with quotes already resolved, and
    // returns its value as JSON text. An exception it throws becomes the error answer.
    console.add_command("ad-requests", "ad-requests [FORMAT]",
                        [](const std::vector<std::string>& words) -> std::string {
                            if (words.size() > 1) throw std::runtime_error("usage: ad-requests");
                            return words.empty() ? "[]" : "[\"" + words[0] + "\"]";
                        });
    // An empty return means success without a value, while text that does not parse, like the lone
    // brace below, is turned into an error.
    console.add_command("ping", "ping", [](const std::vector<std::string>&) { return ""; });
    console.add_command("broken", "broken", [](const std::vector<std::string>&) { return "{"; });
    // A name already taken is refused, whether a built-in or an added command holds it.
    EXPECT_THROW(console.add_command("scene", "scene", {}), std::invalid_argument);
    EXPECT_THROW(console.add_command("ping", "ping", {}), std::invalid_argument);

    EXPECT_EQ(run("ad-requests \"Banner Top\""), (json{{"ok", true}, {"value", {"Banner Top"}}}));
    EXPECT_EQ(run("ad-requests"), (json{{"ok", true}, {"value", json::array()}}));
    EXPECT_EQ(run("ad-requests a b"), (json{{"ok", false}, {"error", "usage: ad-requests"}}));
    EXPECT_EQ(run("ping"), (json{{"ok", true}}));
    EXPECT_EQ(run("broken"),
              (json{{"ok", false}, {"error", "command broken gave a value that is not JSON"}}));
    // ping ends the list although broken was added after it, so help does not list added commands
    // in the order they came.
    EXPECT_EQ(run("help")["value"].back(), "ping");
}

// One whole session: the input text, whether it counts as a script, and the exit code and number
// of answer lines it should give.
struct SessionCase {
    const char* name;
    bool script_mode;
    const char* input;
    int exit_code;
    int answers;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleSession : public ConsoleTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(ConsoleSession, EndsAndExitsAsExpected) {
    const SessionCase& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out;
    EXPECT_EQ(run_console_session(console, in, out, c.script_mode), c.exit_code);
    int lines = 0;
    // Counting line ends counts answers, since an answer is a single line.
    for (char ch : out.str()) lines += ch == '\n';
    EXPECT_EQ(lines, c.answers) << out.str();
}

// A failed command gives exit code 1 only in script mode, but a failed assert does so on standard
// input as well. The quit command is itself answered, hence 2 answers for scene and quit. When the
// game quits, the call that caused it is answered and the lines after it are not.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ConsoleSession,
    ::testing::Values(
        SessionCase{"CommentsAndBlanksGetNoAnswer", true, "# start\n\nscene\n  # x\nscene\n", 0, 2},
        SessionCase{"QuitStopsReading", true, "scene\nquit\nscene\n", 0, 2},
        SessionCase{"WindowsLineEnds", true, "scene\r\nquit\r\n", 0, 2},
        SessionCase{"ErrorFailsAScript", true, "jump\nscene\n", 1, 2},
        SessionCase{"ErrorDoesNotFailStandardInput", false, "jump\nscene\n", 0, 2},
        SessionCase{"FailedAssertFailsStandardInput", false, "assert-int Coins 5\n", 1, 1},
        SessionCase{"TheGameQuittingEndsAfterTheAnswer", true, "call Quitter Quitter Quit\nscene\n",
                    0, 1},
        SessionCase{"TheGameQuittingStopsAnAdvance", true,
                    "call Quitter Quitter Quit\nadvance 10\n", 0, 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace fb
