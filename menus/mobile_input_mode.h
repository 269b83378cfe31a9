// The bus controls' input mode on a phone, chosen in the settings panel and used by the
// vehicle controls of the gameplay scene: the vehicle package's one process-wide value.
#pragma once

#include "platform/vehicle/input_mode.h"

namespace fb::menus {

using vehicle::mobile_input_mode;
using vehicle::MobileInputMode;
using vehicle::set_mobile_input_mode;

}  // namespace fb::menus
