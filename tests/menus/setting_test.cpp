// The settings panel: what it shows from each saved state when it starts, and what each choice
// writes.
#include <gtest/gtest.h>

#include <optional>

#include "menus/mobile_input_mode.h"
#include "menus/setting.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"
#include "tests/menus/menu_scene.h"

namespace fb {
namespace {

using testing::CaseName;

// Exercises the settings panel on the menu scene, with nine extra objects under panel 0 as the
// parts it shows and switches. Setting sits on that panel, which is hidden, so the frame in the
// constructor runs the menu's start but not the panel's; tests write saved values first and then
// call open_panel. One group checks what the start shows, and the others call the choices and
// compare the store, the input mode and the objects.
class SettingTest : public testing::MenuTest {
  protected:
    SettingTest() {
        build_menu();
        int n = 0;
        // The list holds the addresses of the fields so that the loop can assign them. It has to
        // run first, because the fields have no initial value and both the marker loop and the
        // Setting references read them.
        for (auto* o :
             {&touch, &steering, &tilt, &bgsound, &clicks, &soundon, &soundof, &musion, &musiof})
            *o = &child(*panels[0], "Part" + std::to_string(n++));
        // The markers start hidden, the switch images and sounds shown, as the scene lays them out.
        for (auto* m : {touch, steering, tilt}) m->set_active(false);
        setting = &attach<Setting>(*panels[0], [&](Setting& s) {
            s.touch = touch;
            s.steering = steering;
            s.tilt = tilt;
            s.bgsound = bgsound;
            s.clicksounds = clicks;
            s.soundon = soundon;
            s.soundof = soundof;
            s.musion = musion;
            s.musiof = musiof;
        });
        frames(1);
    }
    /// Opens the panel; its start runs in the next frame.
    void open_panel() {
        menu->SettingButton();
        frames(1);
    }
    GameObject *touch, *steering, *tilt, *bgsound, *clicks, *soundon, *soundof, *musion, *musiof;
    Setting* setting = nullptr;
};

// An empty optional leaves the key out of the store, which is not the same as saving 0;
// fresh_install uses this to check that missing keys look like touch control with sound and music
// on.
struct StartCase {
    const char* name;
    std::optional<int> control, sound, music;
    std::array<bool, 3> markers;  // touch, steering, tilt
    float volume;
    bool bgsound, soundon, soundof, clicks, musion, musiof;
};

class StartFromSave : public SettingTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartFromSave, ShowsTheSavedChoices) {
    const auto& p = GetParam();
    if (p.control) store.set_int(state::kMyControl, *p.control);
    if (p.sound) store.set_int(state::kSound, *p.sound);
    if (p.music) store.set_int(state::kMusic, *p.music);
    // A known mode is set first so that a start which applied the saved choice would be noticed:
    // the tilt case saves 2, yet the mode must still be SteeringWheel afterwards.
    menus::set_mobile_input_mode(menus::MobileInputMode::SteeringWheel);
    open_panel();
    EXPECT_EQ(touch->active_self(), p.markers[0]);
    EXPECT_EQ(steering->active_self(), p.markers[1]);
    EXPECT_EQ(tilt->active_self(), p.markers[2]);
    EXPECT_EQ(engine.listener_volume(), p.volume);
    EXPECT_EQ(bgsound->active_self(), p.bgsound);
    EXPECT_EQ(soundon->active_self(), p.soundon);
    EXPECT_EQ(soundof->active_self(), p.soundof);
    EXPECT_EQ(clicks->active_self(), p.clicks);
    EXPECT_EQ(musion->active_self(), p.musion);
    EXPECT_EQ(musiof->active_self(), p.musiof);
    EXPECT_EQ(menus::mobile_input_mode(), menus::MobileInputMode::SteeringWheel)
        << "starting the panel does not change the controls";
}

// Sound and music are saved as 0 for on and 1 for off. With sound off, soundon stays shown and
// soundof joins it, whereas with music off musion gives way to musiof. A control of 5 matches none
// of the modes 0 to 2, so no marker is shown.
INSTANTIATE_TEST_SUITE_P(
    Setting, StartFromSave,
    ::testing::Values(
        StartCase{"fresh_install",
                  {},
                  {},
                  {},
                  {true, false, false},
                  1,
                  true,
                  true,
                  false,
                  true,
                  true,
                  false},
        StartCase{
            "steering", 1, 0, 0, {false, true, false}, 1, true, true, false, true, true, false},
        StartCase{"tilt", 2, 0, 0, {false, false, true}, 1, true, true, false, true, true, false},
        StartCase{"unknown_mode_marks_nothing",
                  5,
                  0,
                  0,
                  {false, false, false},
                  1,
                  true,
                  true,
                  false,
                  true,
                  true,
                  false},
        StartCase{"sound_off_music_on",
                  0,
                  1,
                  0,
                  {true, false, false},
                  0,
                  false,
                  true,
                  true,
                  true,
                  true,
                  false},
        StartCase{
            "music_off", 0, 0, 1, {true, false, false}, 1, true, true, false, false, false, true},
        StartCase{
            "both_off", 0, 1, 1, {true, false, false}, 0, false, true, true, false, false, true}),
    CaseName());

struct ControlCase {
    const char* name;
    const char* op;
    int saved;
    menus::MobileInputMode mode;
};

class ControlChoice : public SettingTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlChoice, WritesTheModeAndMarksOnlyIt) {
    // Opening the panel first gets its start out of the way, so it cannot set the markers after
    // the choice has been made.
    open_panel();
    call(*setting, GetParam().op);
    EXPECT_EQ(store.get_int(state::kMyControl), GetParam().saved);
    EXPECT_EQ(menus::mobile_input_mode(), GetParam().mode);
    // Listed in the order of the saved numbers, so the index can be compared with the saved value:
    // after Tilt saves 2, only index 2 may be shown.
    const std::array<GameObject*, 3> markers = {touch, steering, tilt};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(markers[i]->active_self(), i == GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    Setting, ControlChoice,
    ::testing::Values(ControlCase{"touch", "Touch", 0, menus::MobileInputMode::TouchScreen},
                      ControlCase{"steering", "Steering", 1, menus::MobileInputMode::SteeringWheel},
                      ControlCase{"tilt", "Tilt", 2, menus::MobileInputMode::Gyro}),
    CaseName());

// Off is saved as 1 and on as 0, the same values the start cases use. The background object
// follows at once, with no frame run in between.
TEST_F(SettingTest, SoundButtonsSwitchTheBackgroundButNotTheListenerVolume) {
    open_panel();
    setting->soundOff();
    EXPECT_EQ(store.get_int(state::kSound), 1);
    EXPECT_FALSE(bgsound->active_self());
    setting->soundOnn();
    EXPECT_EQ(store.get_int(state::kSound), 0);
    EXPECT_TRUE(bgsound->active_self());
    EXPECT_EQ(engine.listener_volume(), 1.0f);
}

TEST_F(SettingTest, MusicButtonsSwitchTheClickSounds) {
    open_panel();
    setting->musicOff();
    EXPECT_EQ(store.get_int(state::kMusic), 1);
    EXPECT_FALSE(clicks->active_self());
    setting->musicOnn();
    EXPECT_EQ(store.get_int(state::kMusic), 0);
    EXPECT_TRUE(clicks->active_self());
}

TEST_F(SettingTest, CloseReturnsHomeWithoutWriting) {
    open_panel();
    // This copy is taken after the panel's start has run, so only a write made by save could make
    // the two differ.
    const auto entries = store.entries();
    setting->save();
    EXPECT_FALSE(panels[0]->active_self());
    EXPECT_TRUE(panels[3]->active_self());
    EXPECT_EQ(store.entries(), entries);
}

}  // namespace
}  // namespace fb
