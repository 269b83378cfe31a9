// The bus controls panel of the driving screen: engine start, seat belt, indicator lamps and
// hazard lights, the door buttons, door and background sounds, and the control-mode buttons.
#include "level/bus_platform.h"
#include "level/gamemanager.h"
#include "level/player.h"
#include "menus/scene_access.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"

namespace fb {

using menus::component_of;
using menus::required;

// Starts the engine in two steps: startn runs half a second later. invoke finds it by its name
// string, so a rename must change both places.
void Gamemanager::startbutton() {
    invoke("startn", 0.5);
}

void Gamemanager::startn() {
    fanim->set_active(true);
    required(Player::instance, "Player.instance").controls->set_active(true);
}

// Shows the belt with the background sound off. The belt goes after 3 s and the sound returns at
// 3.5 s; seatoff leaves the button non-interactable.
void Gamemanager::seatbelt() {
    belt->set_active(true);
    bgsound->set_active(false);
    component_of<ui::Button>(*BTNSEAT, "Button").interactable = false;
    invoke("seatoff", 3);
    invoke("bgsoundon", 3.5);
}

void Gamemanager::seatoff() {
    belt->set_active(false);
}

void Gamemanager::bgsoundon() {
    bgsound->set_active(true);
}

// Lamps are set one by one in the order given, so a short lamp list fails at the same lamp
// every time.
void Gamemanager::set_lamps(const bool (&on)[6], const int (&order)[6]) {
    // Each entry of order indexes both arrays, so on is listed by lamp number, whatever the order.
    // For leftindicator, lamp 1 is lit first, then lamp 0 is turned off.
    for (int i : order) lights[i]->set_active(on[i]);
}

// Even lamps are the right side and odd ones the left. All six are written, so switching sides
// needs no off() in between.
void Gamemanager::rightindicator() {
    set_lamps({true, false, true, false, true, false}, {0, 1, 2, 3, 4, 5});
}

void Gamemanager::leftindicator() {
    set_lamps({false, true, false, true, false, true}, {1, 0, 3, 2, 5, 4});
}

void Gamemanager::off() {
    set_lamps({false, false, false, false, false, false}, {0, 1, 2, 3, 4, 5});
}

void Gamemanager::hazardpressed() {
    set_lamps({true, true, true, true, true, true}, {0, 1, 2, 3, 4, 5});
}

void Gamemanager::hazardrelease() {
    set_lamps({false, false, false, false, false, false}, {1, 0, 2, 3, 4, 5});
}

// Forwards to the bus, where Player::check decides between boarding and alighting; dooropen below
// handles only the door sound.
void Gamemanager::d1() {
    required(Player::instance, "Player.instance").Dooropen();
}

void Gamemanager::d2() {
    required(Player::instance, "Player.instance").doorclose();
}

void Gamemanager::dooropen() {
    required(Player::instance, "Player.instance").doorsound->set_active(true);
    invoke("Music", 1.5);
}

void Gamemanager::Music() {
    required(Player::instance, "Player.instance").doorsound->set_active(false);
}

void Gamemanager::bgmusic() {
    if (engine().store().get_int(state::kSound) != 0) return;
    bgsound->set_active(false);
    invoke("BG", 1.5);
}

void Gamemanager::BG() {
    bgsound->set_active(true);
}

// The stored number and the input mode must change together: 0 is touch, 1 the steering wheel, 2
// tilt.
void Gamemanager::Touch() {
    engine().store().set_int(state::kMyControl, 0);
    level::set_input_mode(vehicle::MobileInputMode::TouchScreen);
}

void Gamemanager::Steering() {
    engine().store().set_int(state::kMyControl, 1);
    level::set_input_mode(vehicle::MobileInputMode::SteeringWheel);
}

void Gamemanager::Tilt() {
    engine().store().set_int(state::kMyControl, 2);
    level::set_input_mode(vehicle::MobileInputMode::Gyro);
}

// Ends the kinematic hold that Player::fuell put on the bus, so physics moves it again.
void Gamemanager::rewardedfill() {
    level::set_kinematic(chosen_bus(), false);
}

}  // namespace fb
