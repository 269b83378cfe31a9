// Scene switches: by name and by build index, at the end of the frame; objects kept across
// loads; background loads holding at 0.9 until activation is allowed; loads asked for while a
// scene is being switched to.
#include <gmock/gmock.h>

#include "tests/platform/core/core_test_support.h"

namespace fb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

/// A scene of one root object `name` with a Probe set up by `setup`.
CodeScenes::Builder one_probe(std::string name, std::function<void(Probe&)> setup = {}) {
    // Name and setup are captured by value because the builder is stored and run at load time,
    // after this function's arguments are gone.
    return [name, setup](Engine& e, std::vector<std::unique_ptr<GameObject>>& roots) {
        // Made detached, the object runs none of its steps while the scene is being built; they
        // run when the scene becomes active.
        auto o = e.make_detached(name);
        attach<Probe>(*o, setup);
        roots.push_back(std::move(o));
    };
}

// Fixture that starts each test in the splash scene with Logo already started. Build indices
// follow the order of the add calls, splash being 0 and MainMenu 1, so reordering them breaks the
// tests that load by index.
class SceneTest : public CoreTest {
  protected:
    SceneTest() {
        scenes().add("splash", one_probe("Logo"));
        scenes().add("MainMenu", one_probe("Menu"));
        scenes().add("Gamescene", one_probe("Level"));
        scenes().add("Broken", {}, /*fails=*/true);
        engine.load_scene("splash");
        // This frame gets Logo's start out of the way, so the journals in the tests begin with its
        // later steps.
        frames(1);
        journal().clear();
    }
};

struct LoadCase {
    const char* name;
    bool by_index;
};

class LoadScene : public SceneTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadScene, BetweenFramesReplacesTheSceneAtOnce) {
    // A weak handle, because the object is destroyed by the load and a plain pointer to it could
    // not be checked afterwards.
    Weak<GameObject> logo(engine.find("Logo"));
    ASSERT_TRUE(logo);
    const bool ok = GetParam().by_index ? engine.load_scene(1) : engine.load_scene("MainMenu");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(logo);
    EXPECT_EQ(engine.active_scene_name(), "MainMenu");
    EXPECT_EQ(engine.active_scene_index(), 1);
    // The old scene is taken down completely before the first creation step of the new one.
    EXPECT_THAT(journal(),
                ElementsAre("Logo.on_disable", "Logo.on_destroy", "Menu.awake", "Menu.on_enable"));
}

TEST_P(LoadScene, InAFrameReplacesTheSceneAtTheEndOfTheFrame) {
    const bool by_index = GetParam().by_index;
    // The hook belongs to Logo and goes away with it, so the load is requested in one frame only.
    engine.find("Logo")->get_component<Probe>()->on_update = [by_index](Probe& self) {
        if (by_index)
            self.engine().load_scene(1);
        else
            self.engine().load_scene("MainMenu");
    };
    frames(1);
    // Logo still gets its late update after the request, and Menu gets no start until the
    // following frame.
    EXPECT_THAT(journal(), ElementsAre("Logo.update", "Logo.late_update", "Logo.on_disable",
                                       "Logo.on_destroy", "Menu.awake", "Menu.on_enable"));
    EXPECT_EQ(engine.active_scene_name(), "MainMenu");
    frames(1);
    EXPECT_THAT(journal_of("Menu."), ElementsAre("Menu.awake", "Menu.on_enable", "Menu.start",
                                                 "Menu.update", "Menu.late_update"));
}

INSTANTIATE_TEST_SUITE_P(Ways, LoadScene,
                         ::testing::Values(LoadCase{"ByName", false}, LoadCase{"ByIndex", true}),
                         CaseName());

TEST_F(SceneTest, UnknownOrBrokenScenesAreRefusedAndTheSceneStays) {
    EXPECT_FALSE(engine.load_scene("Nope"));
    EXPECT_FALSE(engine.load_scene(7));
    EXPECT_FALSE(engine.load_scene(-1));
    EXPECT_FALSE(engine.load_scene("Broken"));
    // A name the build does not know is refused on the spot with null, so there is no load object
    // to poll.
    EXPECT_EQ(engine.load_scene_async("Nope"), nullptr);
    EXPECT_THAT(
        errors(),
        ElementsAre(HasSubstr("cannot load scene \"Nope\": the build has no such scene"),
                    HasSubstr("cannot load scene 7: the build has no scene at that index"),
                    HasSubstr("cannot load scene -1"), HasSubstr("scene \"Broken\" is broken"),
                    HasSubstr("cannot load scene \"Nope\"")));
    EXPECT_EQ(engine.active_scene_name(), "splash");
    EXPECT_NE(engine.find("Logo"), nullptr);
    // An empty journal shows that a refusal comes before any teardown: Logo was not even disabled.
    EXPECT_THAT(journal(), IsEmpty());
}

TEST_F(SceneTest, KeptObjectsSurviveLoadsWithTheirChildrenAndSequences) {
    GameObject& music = root("Music");
    Probe& player = attach<Probe>(child(music, "Player"));
    auto t = make_trace();
    player.start_sequence(player.TickForever(t));
    // Plain is the contrast: an ordinary root that is not kept and must be gone after the loads.
    Probe& plain = probe("Plain");
    Weak<Probe> plain_handle(&plain), player_handle(&player);
    engine.dont_destroy_on_load(player.game_object());  // keeps its root too
    EXPECT_TRUE(engine.log().contains("keeps its root \"Music\" too"));
    journal().clear();

    engine.load_scene("MainMenu");
    frames(2);
    engine.load_scene("Gamescene");
    frames(2);
    EXPECT_FALSE(plain_handle);
    ASSERT_TRUE(player_handle);
    EXPECT_EQ(engine.find("Music/Player"), &player.game_object());
    EXPECT_FALSE(t->frame_destroyed);
    // Four frames run after the sequence starts, two after each load. The count of 5 is one step
    // when it is started and one in each frame, so the loads neither skip nor repeat a step.
    EXPECT_EQ(t->steps, 5);
    // One start and four rounds of updates: crossing a load does not create, disable or start the
    // kept component again.
    EXPECT_THAT(journal_of("Player."),
                ElementsAre("Player.start", "Player.update", "Player.late_update", "Player.update",
                            "Player.late_update", "Player.update", "Player.late_update",
                            "Player.update", "Player.late_update"));
    // A kept object is destroyed like any other when asked.
    engine.destroy(music);
    // Destroying the root between frames takes effect at once, and takes the child and its running
    // sequence with it.
    EXPECT_FALSE(player_handle);
    EXPECT_TRUE(t->frame_destroyed);
}

TEST_F(SceneTest, BackgroundLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    auto load = engine.load_scene_async("Gamescene");
    ASSERT_NE(load, nullptr);
    // This has to be set before the next frame, since a load that is allowed to activate switches
    // in that frame.
    load->allow_scene_activation = false;
    // Nothing is built at the time of the call; progress moves only once a frame runs.
    EXPECT_EQ(load->progress(), 0.0f);
    frames(1);
    EXPECT_EQ(load->progress(), 0.9f);
    frames(30);
    EXPECT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->is_done());
    EXPECT_EQ(engine.active_scene_name(), "splash");
    EXPECT_THAT(journal_of("Level."), IsEmpty());  // built, but nothing of it runs

    load->allow_scene_activation = true;
    // Setting the flag does not switch by itself; the next frame does.
    EXPECT_FALSE(load->is_done());
    frames(1);
    EXPECT_TRUE(load->is_done());
    EXPECT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(engine.active_scene_name(), "Gamescene");
    EXPECT_EQ(engine.find("Logo"), nullptr);
    // The switch comes at the end of the frame, so Level is created and enabled but not yet
    // started.
    EXPECT_THAT(journal_of("Level."), ElementsAre("Level.awake", "Level.on_enable"));
}

TEST_F(SceneTest, BackgroundLoadAllowedFromTheStartSwitchesInTheNextFrame) {
    auto load = engine.load_scene_async("MainMenu");
    EXPECT_EQ(engine.active_scene_name(), "splash");
    frames(1);
    EXPECT_TRUE(load->is_done());
    EXPECT_EQ(engine.active_scene_name(), "MainMenu");
}

TEST_F(SceneTest, ABrokenBackgroundLoadFailsAndNeverSwitches) {
    auto load = engine.load_scene_async("Broken");
    // Unlike an unknown name, a broken scene is in the build, so the call returns a load object
    // and the failure shows up there later.
    ASSERT_NE(load, nullptr);
    frames(3);
    EXPECT_TRUE(load->failed());
    // A failed load never counts as done, so code waiting for is_done must check failed as well.
    EXPECT_FALSE(load->is_done());
    EXPECT_EQ(engine.active_scene_name(), "splash");
    // Three frames pass but the error is logged once: a failed load is not tried again.
    EXPECT_THAT(errors(), ElementsAre(HasSubstr("scene \"Broken\" is broken")));
}

struct NestedCase {
    const char* name;
    bool from_a_frame;
};

class NestedLoad : public SceneTest, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedLoad, ALoadAskedForDuringASwitchWaitsForTheNextFrame) {
    // The menu's creation step asks for the game scene, and the splash's destroyed step asks
    // for the menu again: neither runs inside the switch.
    scenes().add("Bouncer", one_probe("Bouncer", [](Probe& p) {
                     p.on_awake = [](Probe& self) { self.engine().load_scene("Gamescene"); };
                 }));
    // Logo is destroyed before Bouncer is created, so this request for MainMenu comes first and
    // the one from Bouncer's creation step replaces it.
    engine.find("Logo")->get_component<Probe>()->on_destroy_hook = [](Probe& self) {
        self.engine().load_scene("MainMenu");
    };
    if (GetParam().from_a_frame) {
        engine.find("Logo")->get_component<Probe>()->on_update = [](Probe& self) {
            self.engine().load_scene("Bouncer");
        };
        frames(1);
    } else {
        // Between frames the switch happens inside this call, so both requests are made before it
        // returns and still have to wait.
        EXPECT_TRUE(engine.load_scene("Bouncer"));
    }
    EXPECT_EQ(engine.active_scene_name(), "Bouncer");
    ASSERT_NE(engine.find("Bouncer"), nullptr);
    frames(1);
    // The last request of the switch wins, at the end of the next frame.
    EXPECT_EQ(engine.active_scene_name(), "Gamescene");
    // Bouncer lives for exactly one whole frame before the waiting request replaces it.
    EXPECT_THAT(journal_of("Bouncer."),
                ElementsAre("Bouncer.awake", "Bouncer.on_enable", "Bouncer.start", "Bouncer.update",
                            "Bouncer.late_update", "Bouncer.on_disable", "Bouncer.on_destroy"));
    // The overridden request for MainMenu is dropped and not queued, so further frames change
    // nothing.
    frames(2);
    EXPECT_EQ(engine.active_scene_name(), "Gamescene");
}

INSTANTIATE_TEST_SUITE_P(Ways, NestedLoad,
                         ::testing::Values(NestedCase{"BetweenFrames", false},
                                           NestedCase{"FromAFrame", true}),
                         CaseName());

}  // namespace
}  // namespace fb::test
