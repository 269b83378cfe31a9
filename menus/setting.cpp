/*
 * Fills the settings panel from the saved choices and applies new ones. start() reads the control
 * mode, sound and music values from the engine's store and switches the matching objects on or
 * off. Afterwards the handlers write to the same keys as soon as a choice is made, so the store is
 * the state shared between visits. The three control handlers go through choose_control(), which
 * also passes the mode on to the input code.
 */
#include "menus/setting.h"

#include <string>

#include "menus/main_menu.h"
#include "menus/mobile_input_mode.h"
#include "menus/scene_access.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"

namespace fb {

void Setting::describe(ClassBuilder<Setting>& c) {
    c.field("touch", &Setting::touch);
    c.field("steering", &Setting::steering);
    c.field("tilt", &Setting::tilt);
    c.field("bgsound", &Setting::bgsound);
    c.field("clicksounds", &Setting::clicksounds);
    c.field("soundon", &Setting::soundon);
    c.field("soundof", &Setting::soundof);
    c.field("musion", &Setting::musion);
    c.field("musiof", &Setting::musiof);
    c.op("Touch", &Setting::Touch);
    c.op("Steering", &Setting::Steering);
    c.op("Tilt", &Setting::Tilt);
    c.op("soundOnn", &Setting::soundOnn);
    c.op("soundOff", &Setting::soundOff);
    c.op("musicOnn", &Setting::musicOnn);
    c.op("musicOff", &Setting::musicOff);
    c.op("save", &Setting::save);
}

void Setting::start() {
    KeyValueStore& store = engine().store();
    // Switches a marker on and leaves the other two alone, so it relies on those being off when
    // the scene starts.
    switch (store.get_int(state::kMyControl)) {
        case 0:
            touch->set_active(true);
            break;
        case 1:
            steering->set_active(true);
            break;
        case 2:
            tilt->set_active(true);
            break;
        default:
            break;  // an unknown mode marks nothing
    }
    // Sound and music are stored the opposite way to what one expects: 0 means on and 1 means off.
    if (store.get_int(state::kSound) == 0) {
        engine().set_listener_volume(1);
        bgsound->set_active(true);
        soundof->set_active(false);
    } else {
        engine().set_listener_volume(0);
        bgsound->set_active(false);
        soundon->set_active(true);
    }
    const bool music = store.get_int(state::kMusic) == 0;
    clicksounds->set_active(music);
    musion->set_active(music);
    musiof->set_active(!music);
}

// Stores the mode and applies it now. Comparing all three markers with mode leaves exactly one lit
// for 0, 1 or 2. The numbers must agree with MobileInputMode, because mode is cast to it
// unchecked.
void Setting::choose_control(int mode) {
    engine().store().set_int(state::kMyControl, mode);
    menus::set_mobile_input_mode(static_cast<menus::MobileInputMode>(mode));
    touch->set_active(mode == 0);
    steering->set_active(mode == 1);
    tilt->set_active(mode == 2);
}

void Setting::Touch() {
    choose_control(0);
}
void Setting::Steering() {
    choose_control(1);
}
void Setting::Tilt() {
    choose_control(2);
}

void Setting::soundOnn() {
    engine().store().set_int(state::kSound, 0);
    bgsound->set_active(true);
}

void Setting::soundOff() {
    engine().store().set_int(state::kSound, 1);
    bgsound->set_active(false);
}

void Setting::musicOnn() {
    engine().store().set_int(state::kMusic, 0);
    clicksounds->set_active(true);
    engine().log().debug(std::to_string(engine().store().get_int(state::kMusic)));
}

void Setting::musicOff() {
    clicksounds->set_active(false);
    engine().store().set_int(state::kMusic, 1);
    engine().log().debug(std::to_string(engine().store().get_int(state::kMusic)));
}

// Stores nothing, since each choice was written when it was made; it only swaps panel 0 for panel
// 3, so Pannels needs at least four entries.
void Setting::save() {
    MainMenu& menu = menus::required(MainMenu::instance, "MainMenu.instance");
    menu.Pannels[0]->set_active(false);
    menu.Pannels[3]->set_active(true);
}

}  // namespace fb
