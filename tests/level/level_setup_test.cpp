// The level manager's set-up at scene start, the level number, and the minimap wiring.
#include <gtest/gtest.h>

#include "level/mission_texts.h"
#include "tests/level/level_scene.h"

namespace fb {
namespace {

using testing::CaseName;

class LevelSetup : public testing::LevelTest {};

TEST_F(LevelSetup, ActivatesTheChosenBusAndLevelOnTheStartPose) {
    // Made before build(), which then finds this same object by name and hands it to the manager
    // as level 4's pose.
    obj("Pos4", true).transform().set_position({12, 0, -30});
    build(4, 1);
    // Set after build() but before the first frame, so it is the manager's start that has to undo
    // both values.
    engine.set_time_scale(0);  // a previous scene left the game paused
    engine.set_listener_volume(0);
    frames(1);
    EXPECT_TRUE(buses[1]->active_self());
    EXPECT_FALSE(buses[0]->active_self());
    EXPECT_FALSE(buses[2]->active_self());
    EXPECT_TRUE(shown("Level4"));
    EXPECT_FALSE(shown("Level0"));
    EXPECT_EQ(buses[1]->transform().position(), Vec3(12, 0, -30));
    EXPECT_EQ(Player::instance.get(), players[1]);
    EXPECT_EQ(engine.time_scale(), 1.0f);
    EXPECT_EQ(engine.listener_volume(), 1.0f);
    EXPECT_EQ(canvas->renderMode, ui::RenderMode::ScreenSpaceOverlay);
    // Levels count from 0 inside and from 1 on screen, so level 4 reads "5".
    EXPECT_EQ(gm->levelno->text, "5");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(LevelSetup, LevelZeroShowsOneAndOffersTheSkip) {
    build(0);
    // The start must have run before the checks: until then the label is not filled in and
    // WatchSkip is still hidden, as build() leaves it.
    frames(1);
    EXPECT_EQ(gm->levelno->text, "1");
    EXPECT_TRUE(shown("WatchSkip"));
}

struct ModeCase {
    const char* name;
    int saved;
    bool touch, tilt, steering;
    // True where the set-up itself switches the input to TouchScreen; otherwise the Gyro set by
    // the test must survive.
    bool sets_touch_screen;
};

// Takes the parameter interface as a second base, since LevelSetup already brings in the test
// fixture.
class ControlModeAtStart : public LevelSetup, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ControlModeAtStart, ShowsItsPairedControlSet) {
    const ModeCase& m = GetParam();
    store.set_int("MyControl", m.saved);
    build(2);
    // Gyro differs from TouchScreen, so the final check can tell a switch from no change.
    platform_.set_input_mode(vehicle::MobileInputMode::Gyro);
    frames(1);
    EXPECT_EQ(shown("TouchControls"), m.touch);
    EXPECT_EQ(shown("TiltControls"), m.tilt);
    EXPECT_EQ(shown("SteeringControls"), m.steering);
    EXPECT_EQ(platform_.input_mode(),
              m.sets_touch_screen ? vehicle::MobileInputMode::TouchScreen : vehicle::MobileInputMode::Gyro);
}

// The control set shown does not carry the name of the case: saved 0 shows SteeringControls, 1
// shows TiltControls and 2 shows TouchControls. Only 0 also changes the input mode.
INSTANTIATE_TEST_SUITE_P(Level, ControlModeAtStart,
                         ::testing::Values(ModeCase{"buttons", 0, false, false, true, true},
                                           ModeCase{"wheel", 1, false, true, false, false},
                                           ModeCase{"tilt", 2, true, false, false, false},
                                           // Out of range: the scene's own state stays.
                                           ModeCase{"unknown", 7, true, true, true, false}),
                         CaseName());

TEST_F(LevelSetup, SoundOffSilencesTheEngineAndTheBackground) {
    // For both keys a stored 1 means off; a missing key counts as on, which the next test relies
    // on.
    store.set_int("Sound", 1);
    store.set_int("Music", 1);
    build(3, 2);
    frames(1);
    EXPECT_EQ(platform_.engine_sound(*buses[2]), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(shown("BackgroundSound"));
    EXPECT_FALSE(music->enabled());
    EXPECT_TRUE(shown("MusicOff"));
}

TEST_F(LevelSetup, SoundOnSetsTheEngineSound) {
    build(3, 2);
    frames(1);
    EXPECT_EQ(platform_.engine_sound(*buses[2]), (std::array<float, 4>{0.85f, 0.5f, 1.75f, 0.05f}));
    EXPECT_TRUE(music->enabled());
    EXPECT_FALSE(shown("MusicOff"));
}

TEST_F(LevelSetup, TheRouteRunsFromTheBusStartPointToTheLevelsFirstDestination) {
    // Different numbers for level and bus, so that mixing them up would show: the start comes from
    // bus 1, the destination from level 6.
    build(6, 1);
    frames(1);
    EXPECT_EQ(platform_.route_start(), &obj("Start1"));
    EXPECT_EQ(platform_.route_destination(), &obj("End6"));
    EXPECT_EQ(platform_.minimap_bus(), buses[1]);
}

TEST_F(LevelSetup, ABusOutOfRangeIsLoggedAndSkipsTheSetUpButPauseStillWorks) {
    build(2);
    // Written after build(), which stores its own bus number. 3 is one past the last of the three
    // buses, so playing() must not be used in this test.
    store.set_int("CurrentPlayer", 3);
    frames(1);
    ASSERT_FALSE(errors().empty());
    EXPECT_NE(errors().front().find("player"), std::string::npos) << errors().front();
    EXPECT_FALSE(shown("Level2"));
    // Pausing and leaving for the menu must not depend on the set-up that was skipped.
    gm->pause();
    EXPECT_TRUE(shown("PausePanel"));
    gm->MainMenu();
    frames(1);
    EXPECT_EQ(engine.active_scene_name(), "MainMenu");
}

}  // namespace
}  // namespace fb
