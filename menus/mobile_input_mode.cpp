/*
 * Holds one input mode for the process, TouchScreen until the setter replaces it.
 */
#include "menus/mobile_input_mode.h"

namespace fb::menus {

namespace {
MobileInputMode g_mode = MobileInputMode::TouchScreen;
}

MobileInputMode mobile_input_mode() {
    return g_mode;
}
void set_mobile_input_mode(MobileInputMode mode) {
    g_mode = mode;
}

}  // namespace fb::menus
