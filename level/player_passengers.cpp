// The staged stops: the pick-up (fade, the bus placed at the stop, the boarding camera's swing,
// the door buttons, three passengers walking in and sitting down) and the drop-off (the bus
// placed, passengers standing up and walking away, the level completed). Game time throughout.
#include "level/bus_platform.h"
#include "level/gamemanager.h"
#include "level/player.h"
#include "menus/level_selection.h"
#include "menus/scene_access.h"
#include "platform/core/engine.h"

namespace fb {

using menus::required;

namespace {

// The high drag slows the bus at a stop until delayforclose restores kFreeDrag. Player::stop
// writes the same 0.01 as a literal, so change both together.
constexpr float kStopDrag = 10;
constexpr float kFreeDrag = 0.01f;

Gamemanager& manager() {
    return required(Gamemanager::instance, "Gamemanager.instance");
}

}  // namespace

// First half of the pick-up: the bus is slowed and the screen faded before pickpassenger moves it
// a second later.
void Player::pick() {
    set_drag(kStopDrag);
    fade->set_active(true);
    Gamemanager& gm = manager();
    // The list holds pointers so that the manager's own references are used rather than copies.
    for (Ref<GameObject>* ring : {&gm.ring3, &gm.ring4, &gm.ring5, &gm.ring6, &gm.ring7,
                                  &gm.ring8, &gm.ring9, &gm.ring10})
        (*ring)->set_active(true);
    start_sequence(pickpassenger());
}

// Stages the stop up to the open-door button and then ends. Boarding itself waits for the player,
// whose press leads to Dooropen.
Sequence Player::pickpassenger() {
    const int level = LevelSelection::Levelno;
    co_await wait_seconds(1);
    controls->set_active(false);
    fuelimage->set_active(false);
    // Hides this level's waiting people and shows entry 0. On level 3, entry 3 goes off and 0 on;
    // on level 0, entry 1 goes off and 0 ends up on.
    if (level == 0) Busstopmen[1]->set_active(false);
    Busstopmen[level]->set_active(false);
    Busstopmen[0]->set_active(true);
    // The fade still covers the screen here, so the jump to the stop isn't seen; it is lifted on
    // the next line.
    level::place_at(game_object(), *secondarystartpos[level]);
    fade->set_active(false);
    loadsound->set_active(true);
    manager().bgsound->set_active(false);
    pasy[passenger]->set_active(true);
    rcccam->set_active(false);
    cam->set_active(true);
    camera1->set_enabled(true);
    camera1->Play("camerrortate");

    co_await wait_seconds(3);  // 4 s
    doorbuttons[0]->set_active(true);
    co_await wait_seconds(1);  // 5 s
    pasy[passenger]->set_active(false);
    co_await wait_seconds(1);  // 6 s
    service->set_active(true);
    co_await wait_seconds(2.5);  // 8.5 s
    service->set_active(false);
}

void Player::Dooropen() {
    // The animator is enabled before the boolean is set, so that the door can play the change.
    Door->set_enabled(true);
    Door->SetBool("Close", false);
    if (check) {
        engine().log().debug("cour");
        start_sequence(delayforpick());
    } else {
        start_sequence(delayfordrop());
    }
}

// Passengers walk in 2 s apart, then sit down 1.5 s apart. The close button appears after 3 x 2 +
// 3 x 1.5 = 10.5 s.
Sequence Player::delayforpick() {
    for (int x = 0; x < 3; ++x) {
        DisplayMen[x]->set_active(false);
        MovingMen[x]->set_active(true);
        co_await wait_seconds(2);
    }
    for (int x = 0; x < 3; ++x) {
        MovingMen[x]->set_active(false);
        sittingmen[x]->set_active(true);
        co_await wait_seconds(1.5);
        // From here on the next door opening means alighting. It is first set 7.5 s after the door
        // opened.
        check = false;
    }
    doorbuttons[1]->set_active(true);
}

void Player::doorclose() {
    Door->SetBool("Close", true);
    depatursound->set_active(true);
    if (LevelSelection::Levelno == 0) depatursound->set_active(false);
    start_sequence(delayforclose());
}

// Swings the boarding camera back, and 4.5 s after the door closes returns to the driving view,
// undoing the drag, controls and gauge changes of the pick-up.
Sequence Player::delayforclose() {
    co_await wait_seconds(1.5);
    camera1->Play("camerrortate revers");
    co_await wait_seconds(3);
    cam->set_active(false);
    // Level 0 ends with the boarding, so it completes here without a drop stop.
    if (LevelSelection::Levelno == 0) manager().complete();
    rcccam->set_active(true);
    set_drag(kFreeDrag);
    controls->set_active(true);
    fuelimage->set_active(true);
}

// Reached from a "Drop" zone or from hitting a gate bar. Unlike pick, it takes the controls away
// at once instead of after the fade.
void Player::drop() {
    set_drag(kStopDrag);
    fade->set_active(true);
    controls->set_active(false);
    fuelimage->set_active(false);
    start_sequence(droppassenger());
}

// Moves the bus under the fade, shows the arrival display from 1 s to 6 s, then offers the open
// button. The next Dooropen finds check false and starts delayfordrop.
Sequence Player::droppassenger() {
    const int level = LevelSelection::Levelno;
    co_await wait_seconds(1);
    level::place_at(game_object(), *secodaryendpos[level]);
    fade->set_active(false);
    rcccam->set_active(false);
    cam->set_active(true);
    reached[utar]->set_active(true);
    camera1->set_enabled(true);
    camera1->Play("camerrortate");
    co_await wait_seconds(5);  // 6 s
    doorbuttons[0]->set_active(true);
    reached[utar]->set_active(false);
}

Sequence Player::delayfordrop() {
    const int level = LevelSelection::Levelno;
    if (level == 1 || level == 3 || level == 5 || level == 7) {
        co_await wait_seconds(3);
        thhanksound->set_active(true);
    }
    doorsound->set_active(true);
    // Each passenger appears outside as the seated figure disappears, one per second, so the two
    // are never seen together.
    for (int x = 0; x < 3; ++x) {
        dropmen[x]->set_active(true);
        sittingmen[x]->set_active(false);
        co_await wait_seconds(1);
    }
    co_await wait_seconds(5);
    for (int x = 0; x < 3; ++x) {
        dropmen[x]->set_active(false);
        if (level == 1 && x == 2) manager().complete();
        if (level >= 2 && level <= 13) manager().complete();
        co_await wait_seconds(2.75);
    }
}

}  // namespace fb
