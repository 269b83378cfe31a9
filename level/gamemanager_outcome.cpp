// The level's end: completion with its coins and panels, the failed and pause panels, restart,
// next level and the way back to the menu, the reward hand-outs and the skip of level 0's
// introduction.
#include <string>

#include "level/bus_platform.h"
#include "level/gamemanager.h"
#include "level/mission_texts.h"
#include "menus/level_selection.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/coins.h"
#include "state/saved_keys.h"

namespace fb {

namespace {
// Levels count from 0, so 9 is the tenth. Both complete and Next branch on it.
constexpr int kLastLevel = 9;
constexpr int kLevelReward = 1000;
}  // namespace

void Gamemanager::complete() {
    const int level = LevelSelection::Levelno;
    KeyValueStore& store = engine().store();
    store.set_int(state::level_key(level), 1);
    const int coins_now = state::add_coins(store, kLevelReward);
    victorypanl->set_active(true);
    totalcash->text = std::to_string(coins_now);
    // On level 9 the victory panel shown just above is hidden within the same call, and
    // gameendpanel takes its place.
    if (level == kLastLevel) {
        panel[1]->set_active(false);
        victorypanl->set_active(false);
        gameendpanel->set_active(true);
    }
    start_sequence(victory());
}

// Leaves the victory panel up for 3 s, then swaps it for panel[1].
Sequence Gamemanager::victory() {
    co_await wait_seconds(3);
    panel[1]->set_active(true);
    victorypanl->set_active(false);
}

void Gamemanager::fail() {
    engine().set_time_scale(0);
    panel[2]->set_active(true);
    totalcash1->text = std::to_string(engine().store().get_int(state::kCoins));
}

// Mutes and freezes the game; resume must undo all three changes made here.
void Gamemanager::pause() {
    engine().set_listener_volume(0);
    panel[0]->set_active(true);
    engine().set_time_scale(0);
}

void Gamemanager::resume() {
    engine().set_listener_volume(1);
    panel[0]->set_active(false);
    engine().set_time_scale(1);
}

// Levelno is static and survives the scene load, so the same level starts again.
void Gamemanager::restart() {
    engine().load_scene(engine().active_scene_index());
}

void Gamemanager::MainMenu() {
    // The pause panel leaves the listener volume at 0, so it is restored before the menu loads.
    engine().set_listener_volume(1);
    engine().load_scene("MainMenu");
}

// Every level plays in the same scene and only Levelno tells them apart: from level 3 it becomes 4
// and the scene reloads. Level 9 goes to the menu, which keeps the index from reaching 10.
void Gamemanager::Next() {
    if (LevelSelection::Levelno == kLastLevel) {
        engine().load_scene("MainMenu");
        return;
    }
    LevelSelection::Levelno += 1;
    engine().load_scene(engine().active_scene_index());
}

void Gamemanager::skip() {
    Next();
}

// Pays kLevelReward once more on top of what complete paid, 2000 in all, then hides the button so
// that it can't be pressed again.
void Gamemanager::DoubleReward() {
    const int coins_now = state::add_coins(engine().store(), kLevelReward);
    totalcash->text = std::to_string(coins_now);
    rewardbutton->set_active(false);
}

void Gamemanager::watchvidoadd() {
    const int cash = state::add_total_cash(engine().store(), kLevelReward);
    totalcash->text = std::to_string(cash);
    rewardbutton->set_active(false);
    engine().log().debug(totalcash->text);
}

// Jumps to the state that Player::leveldeley reaches 14 s into level 0's introduction. A
// leveldeley that starts while isL1CutScene is true bypasses the introduction.
void Gamemanager::SkipL1Reward() {
    isL1CutScene = true;
    WatchSkip->set_active(false);
    instex->text = std::string(level::kMissionTexts[0]);
    inspanel->set_active(true);
    startbuton->set_active(true);
    level::set_camera_enabled(*rcccam, true);
    CutScene_L1->set_active(false);
    bgsound->set_active(true);
}

}  // namespace fb
