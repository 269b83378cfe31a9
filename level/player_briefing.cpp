// The start of a level on the playing bus: the mission briefing (at once, or after level 0's
// introduction and the short delays of levels 3 and 4) and the level's random choices.
#include <string>

#include "level/bus_platform.h"
#include "level/gamemanager.h"
#include "level/mission_texts.h"
#include "level/player.h"
#include "menus/level_selection.h"
#include "menus/scene_access.h"
#include "platform/core/engine.h"

namespace fb {

using menus::required;

namespace {
// Looked up afresh after each wait, so no reference to the manager is held while a sequence is
// suspended.
Gamemanager& manager() {
    return required(Gamemanager::instance, "Gamemanager.instance");
}
}  // namespace

// Used for levels whose briefing needs no delay. The text is fetched with at(), which checks the
// index, while leveldeley uses fixed indexes.
void Player::show_briefing(int level) {
    Gamemanager& gm = manager();
    gm.instex->text = std::string(level::kMissionTexts.at(static_cast<std::size_t>(level)));
    gm.inspanel->set_active(true);
    gm.startbuton->set_active(true);
    level::set_camera_enabled(*gm.rcccam, true);
    gm.bgsound->set_active(true);
}

void Player::start() {
    const int level = LevelSelection::Levelno;
    // Levels 0, 3 and 4 are left out because leveldeley briefs them after its waits.
    if (level == 1 || level == 2 || (level >= 5 && level <= 9)) show_briefing(level);

    // The upper bound is exclusive: random_range(0, 5) gives 0 to 4, matching the five pasy
    // entries. The picks are made once, so the code that shows a display and the code that hides
    // it use the same entry.
    reach = engine().random_range(0, 2);
    passenger = engine().random_range(0, 5);
    drink = engine().random_range(0, 3);
    utar = engine().random_range(0, 2);

    // Level 1 has no boarding: with check false, the first door opening goes straight to
    // delayfordrop.
    if (level == 1) check = false;
    // The level 8 gate zone later shortens this distance to 180.
    if (level == 8) level::set_far_clip(*cammmm, 225);
    start_sequence(leveldeley());
}

// Runs for every level but waits only on 0, 3 and 4; on the others it ends at once.
Sequence Player::leveldeley() {
    const int level = LevelSelection::Levelno;
    if (level == 0 && !manager().isL1CutScene) {
        // The introduction's timeline: doocut1 starts at 5 s, fmelgate at 6 s, and the briefing
        // replaces the cutscene at 14 s.
        co_await wait_seconds(5);
        level::enable_animator(*manager().doocut1);
        co_await wait_seconds(1);
        level::enable_path_follower(*manager().fmelgate);
        co_await wait_seconds(8);
        Gamemanager& gm = manager();
        gm.WatchSkip->set_active(false);
        gm.instex->text = std::string(level::kMissionTexts[0]);
        gm.inspanel->set_active(true);
        gm.startbuton->set_active(true);
        level::set_camera_enabled(*gm.rcccam, true);
        gm.CutScene_L1->set_active(false);
        gm.bgsound->set_active(true);
    } else if (level == 3) {
        co_await wait_seconds(3);
        Gamemanager& gm = manager();
        gm.peaol4->set_active(false);
        gm.instex->text = std::string(level::kMissionTexts[3]);
        gm.inspanel->set_active(true);
        gm.startbuton->set_active(true);
        gm.people3->set_active(false);
        level::set_camera_enabled(*gm.rcccam, true);
        gm.bgsound->set_active(true);
    } else if (level == 4) {
        // Waits 10 s against level 3's 3 s, and hides people3 but leaves peaol4 alone.
        co_await wait_seconds(10);
        Gamemanager& gm = manager();
        gm.instex->text = std::string(level::kMissionTexts[4]);
        gm.inspanel->set_active(true);
        gm.startbuton->set_active(true);
        gm.people3->set_active(false);
        level::set_camera_enabled(*gm.rcccam, true);
        gm.bgsound->set_active(true);
    }
}

}  // namespace fb
