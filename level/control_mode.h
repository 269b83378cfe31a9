// The control mode a returning player chose: the saved "MyControl" (0 touch buttons, 1 steering
// wheel, 2 tilt) read back into the bus controls' input mode when the game starts, as a setting
// the controls kept would be. Without it a player in wheel mode would see the wheel while the
// bus still read the touch buttons until the mode was chosen again.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/vehicle/input_mode.h"

namespace fb {
class KeyValueStore;
}

namespace fb::level {

/// The input mode a saved "MyControl" value names; none for a value outside 0 to 2.
std::optional<vehicle::MobileInputMode> input_mode_of_saved(std::int32_t my_control);

/// Gives the bus controls the saved mode. A value outside 0 to 2 leaves the mode as it is and
/// returns false, so the caller can say so.
bool restore_saved_input_mode(const KeyValueStore& store);

}  // namespace fb::level
