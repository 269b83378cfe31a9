// The splash scene's controllers: acceptance remembered by an exact "true", the real-time pause
// before the background load, and the older controller's fixed waits.
#include <gtest/gtest.h>

#include "state/saved_keys.h"
#include "state/splash.h"
#include "state/splash_old.h"
#include "tests/menus/game_test_support.h"

namespace fb {
namespace {

using testing::CaseName;

class SplashTest : public testing::GameTest {
  protected:
    // Builds the controller with both panels switched off, so a panel that is on later was turned
    // on by the controller. Anything the controller should read from the store has to be written
    // before the first frame runs.
    Splash& make_splash(const std::string& scene = "MainMenu") {
        GameObject& s = root("Splash");
        privacy = &root("PrivacyPolicy");
        privacy->set_active(false);
        background = &root("SplashBg");
        background->set_active(false);
        return attach<Splash>(s, [&](Splash& c) {
            c.SceneName = scene;
            c.PrivacypolicyBg = privacy;
            c.SplashBg = background;
        });
    }
    // Null until make_splash() has run; the engine's scene owns the objects.
    GameObject* privacy = nullptr;
    GameObject* background = nullptr;
};

struct StarterCase {
    const char* name;
    std::optional<std::string> stored;  // nullopt: never written
    bool accepted;
};

// SplashTest already derives from the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class GameStarterValues : public SplashTest, public ::testing::WithParamInterface<StarterCase> {};

TEST_P(GameStarterValues, OnlyTheExactTextTrueSkipsTheAcceptanceScreen) {
    // An empty optional leaves the key unwritten, which is a different case from storing an empty
    // text.
    if (GetParam().stored) store.set_text(state::kGameStarter, *GetParam().stored);
    make_splash();
    frames(1);
    EXPECT_EQ(privacy->active_self(), !GetParam().accepted);
    EXPECT_EQ(background->active_self(), GetParam().accepted);
    // Four seconds is longer than the 3.3 s pause, so an accepted start has loaded the menu by now
    // and a refused one would have had time to load it wrongly.
    advance(4);
    EXPECT_EQ(loaded_marker("MainMenu") != nullptr, GetParam().accepted);
}

// The near misses differ from "true" by case, by a trailing space or by being another common yes
// value. Each must still show the acceptance screen.
INSTANTIATE_TEST_SUITE_P(
    Splash, GameStarterValues,
    ::testing::Values(StarterCase{"absent", std::nullopt, false}, StarterCase{"empty", "", false},
                      StarterCase{"capital_True", "True", false}, StarterCase{"one", "1", false},
                      StarterCase{"padded", "true ", false}, StarterCase{"exact", "true", true}),
    CaseName());

TEST_F(SplashTest, AcceptRemembersItAndLoadsAfterTheRealTimePause) {
    Splash& splash = make_splash();
    frames(1);
    advance(10);  // nothing loads while the player has not answered
    ASSERT_EQ(engine.active_scene_name(), "");
    splash.LoadScene();
    EXPECT_EQ(store.get_text(state::kGameStarter), "true");
    EXPECT_FALSE(privacy->active_self());
    EXPECT_TRUE(background->active_self());
    // Checks both sides of the pause: at 3.25 s the load hasn't begun, and 0.2 s later, at 3.45 s,
    // the menu is there.
    advance(3.25);
    EXPECT_EQ(splash.asyn, nullptr);  // the background load starts only after 3.3 s
    advance(0.2);
    ASSERT_NE(loaded_marker("MainMenu"), nullptr);
    EXPECT_EQ(engine.active_scene_name(), "MainMenu");
}

struct ScaleCase {
    const char* name;
    float time_scale;
};

class PauseUnderTimeScale : public SplashTest, public ::testing::WithParamInterface<ScaleCase> {};

// The loading sequence sets the time scale to 1 itself; another scale set after it starts
// (as a paused game or an ad would) changes neither side of the 3.3 s real-time pause.
TEST_P(PauseUnderTimeScale, LastsThreePointThreeRealSeconds) {
    // With acceptance already stored, the loading sequence starts by itself in the first frame.
    store.set_text(state::kGameStarter, "true");
    Splash& splash = make_splash();
    frames(1);
    // A scale of 1 here shows that the sequence has already done its own reset, so the scale set
    // next isn't overwritten by it.
    EXPECT_EQ(engine.time_scale(), 1.0f);
    engine.set_time_scale(GetParam().time_scale);
    // A pause in scaled time would fail: at triple speed it would end after 1.1 s, at half speed
    // only after 6.6 s, and frozen it would never end.
    advance(3.2);
    EXPECT_EQ(splash.asyn, nullptr);
    advance(0.2);
    EXPECT_NE(loaded_marker("MainMenu"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Splash, PauseUnderTimeScale,
                         ::testing::Values(ScaleCase{"frozen", 0}, ScaleCase{"half", 0.5f},
                                           ScaleCase{"triple", 3}),
                         CaseName());

TEST_F(SplashTest, LoadingSetsTheTimeScaleBackToOne) {
    store.set_text(state::kGameStarter, "true");
    // Starts from a frozen game, so the 1 expected below must come from the splash and not from
    // the engine's default.
    engine.set_time_scale(0);
    make_splash();
    frames(1);
    EXPECT_EQ(engine.time_scale(), 1.0f);
}

TEST_F(SplashTest, DeclineQuitsAndStoresNothing) {
    Splash& splash = make_splash();
    frames(1);
    splash.GameQuit();
    EXPECT_TRUE(engine.quit_requested());
    // The key must not exist at all; storing a refusal such as an empty text would also fail.
    EXPECT_FALSE(store.has(state::kGameStarter));
}

TEST_F(SplashTest, PolicyLinkOpensTheConfiguredAddressAndChangesNothing) {
    Splash& splash = make_splash();
    frames(1);
    splash.PrivacyLink();
    // Stops the test if nothing was opened, because the next line reads the first entry.
    ASSERT_EQ(engine.opened_urls().size(), 1u);
    EXPECT_EQ(engine.opened_urls()[0], "https://farebox-games.example/privacy-policy.html");
    // Reading the policy isn't an answer, so the acceptance screen stays up.
    EXPECT_TRUE(privacy->active_self());
    EXPECT_FALSE(store.has(state::kGameStarter));
}

TEST_F(SplashTest, AnUnknownSceneNameLeavesThePlayerOnTheSplashBackground) {
    store.set_text(state::kGameStarter, "true");
    make_splash("NoSuchScene");
    advance(5);
    EXPECT_TRUE(background->active_self());
    EXPECT_EQ(engine.active_scene_name(), "");
    // No coroutine may be left behind: the loading sequence has to end when the scene can't be
    // found, not wait for it forever.
    EXPECT_EQ(engine.scheduler().running_count(), 0u);
}

// Scenes of the build, plus one loadable by name from outside it (as the scene files allow).
class BuildAndUnlistedScenes : public testing::MarkerScenes {
  public:
    BuildAndUnlistedScenes() : MarkerScenes({"splash", "MainMenu", "Gamescene"}) {}
    // Answers yes for one name that isn't in the list given to the base class. That separates "can
    // be loaded by name" from "belongs to the build".
    bool has_scene(std::string_view name) const override {
        return name == "engine_demo" || MarkerScenes::has_scene(name);
    }
    std::optional<PreparedScene> build(Engine& engine, std::string_view name,
                                       std::string& error) override {
        // Other names go to the base class; only the extra scene is put together here, with a
        // single root object that makes a wrongful load visible.
        if (name != "engine_demo") return MarkerScenes::build(engine, name, error);
        PreparedScene scene;
        scene.name = "engine_demo";
        scene.roots.push_back(engine.make_detached("engine_demo loaded"));
        return scene;
    }
};

TEST_F(SplashTest, ASceneOutsideTheBuildIsNotLoaded) {
    engine.set_scene_source(std::make_unique<BuildAndUnlistedScenes>());
    // Makes sure the source does know the scene. Otherwise the test would pass for the same reason
    // as an unknown name.
    ASSERT_TRUE(engine.scene_source()->has_scene("engine_demo"));  // loadable by name elsewhere
    store.set_text(state::kGameStarter, "true");
    make_splash("engine_demo");
    advance(5);
    EXPECT_EQ(loaded_marker("engine_demo"), nullptr);
    EXPECT_EQ(engine.active_scene_name(), "");
    EXPECT_TRUE(background->active_self());
    EXPECT_EQ(engine.scheduler().running_count(), 0u);
    // Compares the whole list, so the refusal must be reported once and with no other error beside
    // it.
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "Splash: scene \"engine_demo\" is not in the build; the splash stays"});
}

class SplashOldTest : public testing::GameTest {
  protected:
    // Only the privacy panel and the background are switched off here; the loading object is left
    // as root() made it. The first wait starts once frames run.
    Splash_OLD& make() {
        privacy = &root("Privacy");
        privacy->set_active(false);
        loading = &root("Loading");
        bg = &root("Bg");
        bg->set_active(false);
        return attach<Splash_OLD>(root("SplashOld"), [&](Splash_OLD& c) {
            c.privacy = privacy;
            c.loading = loading;
            c.bg = bg;
        });
    }
    GameObject *privacy = nullptr, *loading = nullptr, *bg = nullptr;
};

TEST_F(SplashOldTest, PrivacyAfterSevenSecondsThenMenuSevenSecondsAfterAccept) {
    Splash_OLD& s = make();
    advance(6.9);
    EXPECT_FALSE(privacy->active_self());
    advance(0.2);
    EXPECT_TRUE(privacy->active_self());
    EXPECT_FALSE(loading->active_self());
    // The second wait counts from this call and not from the start: accepting at 7.1 s puts the
    // menu at about 14.1 s, between the two checks below.
    s.accept();
    EXPECT_FALSE(privacy->active_self());
    EXPECT_TRUE(loading->active_self());
    advance(6.9);
    EXPECT_EQ(loaded_marker("MainMenu"), nullptr);
    advance(0.2);
    EXPECT_NE(loaded_marker("MainMenu"), nullptr);
}

struct SoundCase {
    const char* name;
    // Empty means the setting has never been saved.
    std::optional<int> sound;
    bool scene_bg;  // as the scene laid it out
    bool bg_after;
};

class SplashOldSound : public SplashOldTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SplashOldSound, BackgroundFollowsTheSavedSound) {
    // Saved before the controller is made, so the value is there by the time its first frame reads
    // it.
    if (GetParam().sound) store.set_int(state::kSound, *GetParam().sound);
    make();
    // make() always switches the background off, so the row's own starting state is set after it
    // and before the first frame.
    bg->set_active(GetParam().scene_bg);
    frames(1);
    EXPECT_EQ(bg->active_self(), GetParam().bg_after);
}

// A saved 0 means sound on and 1 means off, and a missing value acts like 0. For any other number,
// here 7, the background stays as the scene had it, which takes two rows to show: one starting on
// and one starting off.
INSTANTIATE_TEST_SUITE_P(SplashOld, SplashOldSound,
                         ::testing::Values(SoundCase{"absent_shows", std::nullopt, false, true},
                                           SoundCase{"on_shows", 0, false, true},
                                           SoundCase{"off_hides", 1, true, false},
                                           SoundCase{"other_keeps_shown", 7, true, true},
                                           SoundCase{"other_keeps_hidden", 7, false, false}),
                         CaseName());

}  // namespace
}  // namespace fb
