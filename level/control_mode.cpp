/*
 * Translates the saved control number into the vehicle controls' input mode and applies it, using
 * the pure mapping as the range check.
 */
#include "level/control_mode.h"

#include "platform/store/store.h"
#include "state/saved_keys.h"

namespace fb::level {

std::optional<vehicle::MobileInputMode> input_mode_of_saved(std::int32_t my_control) {
    switch (my_control) {
        // Spelled out instead of cast, so saved numbers stay independent of the enum's order.
        case 0:
            return vehicle::MobileInputMode::TouchScreen;
        case 1:
            return vehicle::MobileInputMode::SteeringWheel;
        case 2:
            return vehicle::MobileInputMode::Gyro;
        default:
            return std::nullopt;
    }
}

bool restore_saved_input_mode(const KeyValueStore& store) {
    const auto mode = input_mode_of_saved(store.get_int(state::kMyControl));
    if (!mode) return false;
    vehicle::set_mobile_input_mode(*mode);
    return true;
}

}  // namespace fb::level
