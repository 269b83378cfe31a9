// Clips and their players: parsing and sampling, Animation's play-by-name with its record of
// plays, and Animator's states, boolean parameters and rest pose.
#include <gtest/gtest.h>

#include <functional>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip.h"
#include "platform/anim/register.h"
#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

namespace fb::anim {
namespace {

// Builds small clips in code and plays them on objects of a hand-stepped engine, reading the pose
// back from the transform. This helper moves x from 0 to 10 over the clip's length, so with a
// length of 1 s, x is ten times the clip time. The fixture registers the classes and fills the
// shared clip library, attach puts a configured player on an object, and frames runs the clock.
// The remaining tests give bad clip files, names and controller text to the parsers and check how
// they are refused.
Clip slide(std::string name, float length, bool loop) {
    Clip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    c.curves.push_back({"", Property::Position, {{0, {0, 0, 0}}, {length, {10, 0, 0}}}});
    return c;
}

class AnimTest : public ::testing::Test {
  protected:
    // Registration comes first because attach looks classes up in the registry. The library is
    // global and not owned by the fixture, so the clips are added again for each test.
    AnimTest() {
        ui::register_ui_classes();
        register_anim_classes();
        auto& lib = ClipLibrary::global();
        lib.add(slide("slide", 1, false));
        lib.add(slide("loop", 1, true));
        Clip door = slide("door_open", 0.5f, false);
        // The path sends the curve to a child named Leaf instead of the object that holds the
        // player.
        door.curves[0].path = "Leaf";
        lib.add(door);
        Clip shut = door;
        shut.name = "door_shut";
        // Swaps the values but not the times, so the keys stay in time order: x goes from 10 at 0
        // s to 0 at 0.5 s.
        std::swap(shut.curves[0].keys[0].value, shut.curves[0].keys[1].value);
        lib.add(shut);
    }
    // Creates the component detached and runs setup before the object takes it, so clips or states
    // are in place by then. T must already be registered, as the result of find is dereferenced
    // unchecked. Moving the owner leaves the component where it is, so the returned reference
    // stays good while the object keeps it.
    template <class T>
    T& attach(GameObject& o, const std::function<void(T&)>& setup = {}) {
        auto& r = ClassRegistry::global();
        auto made = r.create(*r.find(typeid(T)));
        T& c = static_cast<T&>(*made);
        if (setup) setup(c);
        o.add_component(std::move(made));
        return c;
    }
    // Steps of 0.1 s keep the sums easy: a clip started just before frames(n) is posed at (n - 1)
    // * 0.1 s.
    void frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    bool logged(const std::string& part) const { return engine.log().contains(part); }
    float x(const GameObject& o) const { return o.transform().local_position().x; }
    Engine engine;
};

TEST(Curve, SamplesLinearlyAndHoldsOutsideItsKeys) {
    // The keys lie at 1 s and 3 s, so t = 2 is halfway and gives (2, 1, 0). Times before the first
    // key or after the last take that key's value.
    const Curve c{"", Property::Position, {{1, {0, 0, 0}}, {3, {4, 2, 0}}}};
    struct Case {
        float t;
        Vec3 v;
    };
    for (const Case& k : {Case{0, {0, 0, 0}}, Case{1, {0, 0, 0}}, Case{2, {2, 1, 0}},
                          Case{3, {4, 2, 0}}, Case{9, {4, 2, 0}}}) {
        EXPECT_EQ(c.sample(k.t), k.v) << "t=" << k.t;
    }
}

struct BadClip {
    // Becomes the end of the test's name, so it has to keep to letters, digits and underscores.
    const char* name;
    const char* json;
    // A part of the expected message, not the whole of it.
    const char* message;
};

class BadClipFile : public ::testing::TestWithParam<BadClip> {};

TEST_P(BadClipFile, IsRefusedSayingWhy) {
    try {
        parse_clip("c", GetParam().json);
        FAIL() << "accepted";
    } catch (const ClipError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clip, BadClipFile,
    ::testing::Values(
        BadClip{"not_json", "{", "clip \"c\": JSON syntax error at line 1, column 1"},
        BadClip{"number_out_of_range", R"({"length": 1e999, "curves": []})",
                "clip \"c\": number 1e999 is out of range at line 1, column 12"},
        BadClip{"no_length", R"({"curves": []})", "\"length\""},
        BadClip{"negative_length", R"({"length": -1, "curves": []})", "negative"},
        BadClip{"unknown_property",
                R"({"length": 1, "curves": [{"property": "colour", "keys": [[0,0,0,0]]}]})",
                "unknown property \"colour\""},
        BadClip{"short_key", R"({"length": 1, "curves": [{"property": "scale", "keys": [[0,1]]}]})",
                "[time, x, y, z]"},
        BadClip{
            "keys_out_of_order",
            R"({"length": 1, "curves": [{"property": "scale", "keys": [[1,0,0,0],[0,0,0,0]]}]})",
            "time order"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ClipLibraryNames, PathsAreNeverClipNames) {
    std::string error;
    for (const char* bad : {"../secret", "a/b", "", "x\\y"}) {
        EXPECT_EQ(ClipLibrary::global().find(bad, error), nullptr) << bad;
        EXPECT_FALSE(error.empty());
        // Cleared so that the next check proves the next name set its own message.
        error.clear();
    }
}

TEST_F(AnimTest, PlayRunsInGameTimeAndHoldsTheLastPose) {
    GameObject& o = engine.create_object("Bus");
    // The player finds a clip by its own list first, so being in the library is not enough for
    // Play.
    auto& a = attach<Animation>(o, [](Animation& c) { c.clips.push_back("slide"); });
    ASSERT_TRUE(a.Play("slide"));
    frames(1);  // the starting frame poses at 0
    EXPECT_FLOAT_EQ(x(o), 0);
    // Five more steps of 0.1 s give 0.5 s, hence x = 5. With the time scale at 0 the next three
    // frames add nothing.
    frames(5);
    EXPECT_NEAR(x(o), 5, 1e-4);
    engine.set_time_scale(0);
    frames(3);
    EXPECT_NEAR(x(o), 5, 1e-4);
    engine.set_time_scale(1);
    // Takes the clip to 1.5 s, past its length of 1 s: playing ends, but the object stays at the
    // last key and does not return to its start.
    frames(10);
    EXPECT_FLOAT_EQ(x(o), 10);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(a.playing_clip(), "");
}

TEST_F(AnimTest, ALoopingClipWraps) {
    GameObject& o = engine.create_object("Sign");
    auto& a = attach<Animation>(o, [](Animation& c) { c.clips.push_back("loop"); });
    a.Play("loop");
    frames(1 + 12);  // 1.2 s in: 0.2 s into the second round
    EXPECT_NEAR(x(o), 2, 1e-3);
    EXPECT_TRUE(a.IsPlaying("loop"));
}

TEST_F(AnimTest, PlayRecordsEachStartWithItsFrame) {
    GameObject& o = engine.create_object("Bus");
    auto& a = attach<Animation>(o, [](Animation& c) {
        c.clips.push_back("slide");
        c.clips.push_back("loop");
    });
    a.Play("slide");
    frames(2);
    // Two starts in the same frame give two records, and the second takes over from the first at
    // once.
    a.Play("loop");
    a.Play("slide");
    const auto f = engine.frame_count();
    EXPECT_EQ(a.plays(), (std::vector<PlayRecord>{{"slide", 0}, {"loop", f}, {"slide", f}}));
    EXPECT_TRUE(a.IsPlaying("slide"));
    EXPECT_FALSE(a.IsPlaying("loop"));
}

struct MissingCase {
    const char* name;
    const char* listed;
    const char* played;
    const char* logged;
};

class MissingClip : public AnimTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingClip, LogsTheClipAndTheObjectAndPlaysNothing) {
    // The object's name appears in neither case's clip names, so finding it in the log shows that
    // the message says where the fault is.
    GameObject& o = engine.create_object("Bus3");
    auto& a = attach<Animation>(o, [&](Animation& c) { c.clips.push_back(GetParam().listed); });
    EXPECT_FALSE(a.Play(GetParam().played));
    EXPECT_FALSE(a.isPlaying());
    EXPECT_TRUE(a.plays().empty());
    EXPECT_TRUE(logged("Bus3")) << "names the object";
    // One case plays a clip missing from the object's list, the other a listed clip that the
    // library cannot find; the messages differ so the two can be told apart.
    EXPECT_TRUE(logged(GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(Animation, MissingClip,
                         ::testing::Values(MissingCase{"not_listed", "slide", "busgreen",
                                                       "no clip \"busgreen\" in its list"},
                                           MissingCase{"listed_without_file", "nofile_clip",
                                                       "nofile_clip", "no clip \"nofile_clip\""}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(AnimTest, AnimatorRunsOnlyWhileEnabledAndRestoresTheRestPose) {
    GameObject& o = engine.create_object("Button");
    // A rest position away from 0 tells the rest pose from the clip's first key.
    o.transform().set_local_position({3, 0, 0});
    auto& a = attach<Animator>(o, [](Animator& c) {
        c.states.push_back("loop");
        c.set_enabled(false);
    });
    frames(3);
    EXPECT_FLOAT_EQ(x(o), 3);
    EXPECT_EQ(a.current_state(), "");
    a.set_enabled(true);
    // Enabling enters a state at once, without a frame. No default is named, so the first state
    // listed is taken.
    EXPECT_EQ(a.current_state(), "loop");
    frames(5);  // posed at 0, then four steps of 0.1 s
    // The curve sets the position and does not add to it: 0.4 s gives 4, not 3 + 4.
    EXPECT_NEAR(x(o), 4, 1e-4);
    a.set_enabled(false);
    // The rest pose is back as soon as the call returns, before another frame runs.
    EXPECT_FLOAT_EQ(x(o), 3);
    frames(2);
    EXPECT_FLOAT_EQ(x(o), 3);
}

TEST_F(AnimTest, BooleanParametersMoveBetweenStates) {
    GameObject& door = engine.create_object("Door");
    // The name must equal the path in the door clips, or their curves would find nothing to move.
    GameObject& leaf = door.add_child(engine.make_detached("Leaf"));
    auto& a = attach<Animator>(door, [](Animator& c) {
        c.states.push_back("door_shut");
        c.states.push_back("door_open");
        c.parameters.push_back("Close");
        // The form is parameter=value>state: when Close is false, go to door_open.
        c.transitions.push_back("Close=false>door_open");
        c.transitions.push_back("Close=true>door_shut");
        c.defaultState = "door_shut";
    });
    a.SetBool("Close", true);
    // Ten frames reach 0.9 s, beyond the 0.5 s length, so the leaf rests at the last key.
    frames(10);
    EXPECT_EQ(a.current_state(), "door_shut");
    EXPECT_FLOAT_EQ(x(leaf), 0);
    a.SetBool("Close", false);
    frames(10);
    EXPECT_EQ(a.current_state(), "door_open");
    EXPECT_FLOAT_EQ(x(leaf), 10);
    EXPECT_FALSE(a.GetBool("Close"));
    a.SetBool("Open", true);
    EXPECT_TRUE(logged("no parameter \"Open\""));
    a.Play("fly");
    EXPECT_TRUE(logged("no state \"fly\""));
    // An unknown parameter or state is logged and otherwise ignored; the current state stays as it
    // was.
    EXPECT_EQ(a.current_state(), "door_open");
}

TEST_F(AnimTest, AnchoredPositionCurvesMoveWidgets) {
    Clip page;
    page.name = "page";
    page.length = 1;
    page.curves.push_back({"", Property::AnchoredPosition, {{0, {0, 0, 0}}, {1, {-100, 20, 0}}}});
    ClipLibrary::global().add(page);
    GameObject& strip = engine.create_object("Strip");
    // The curve writes anchoredPosition, which belongs to this component, so the object needs one.
    auto& rt = attach<ui::RectTransform>(strip);
    auto& a = attach<Animation>(strip, [](Animation& c) { c.clips.push_back("page"); });
    a.Play("page");
    // Twelve frames reach 1.1 s, past the end, so the last key is held and can be compared
    // exactly. The key's z has no place in a two-part position.
    frames(12);
    EXPECT_EQ(rt.anchoredPosition, Vec2(-100, 20));
}

TEST_F(AnimTest, ControllerFilesNameStatesAndTransitions) {
    const Controller c = parse_controller(
        "door", R"({"states": ["shut", "open"], "default": "shut", "parameters": ["Close"],
                   "transitions": ["Close=false>open"]})");
    EXPECT_EQ(c.states, (std::vector<std::string>{"shut", "open"}));
    ASSERT_EQ(c.transitions.size(), 1u);
    EXPECT_EQ(c.transitions[0].parameter, "Close");
    EXPECT_FALSE(c.transitions[0].value);
    EXPECT_EQ(c.transitions[0].to, "open");
    // A controller needs at least one state. The two transitions below fail for a missing value
    // and for one that is neither true nor false.
    EXPECT_THROW(parse_controller("x", R"({"states": []})"), ClipError);
    EXPECT_THROW(parse_transition("Close>open"), ClipError);
    EXPECT_THROW(parse_transition("Close=maybe>open"), ClipError);
}

}  // namespace
}  // namespace fb::anim
