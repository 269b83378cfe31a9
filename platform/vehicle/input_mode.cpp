/*
 * Keeps the current mode in one plain variable for the whole process and translates modes to and
 * from names.
 */
#include "platform/vehicle/input_mode.h"

namespace fb::vehicle {

namespace {
MobileInputMode g_mode = MobileInputMode::TouchScreen;
}

MobileInputMode mobile_input_mode() {
    return g_mode;
}

void set_mobile_input_mode(MobileInputMode mode) {
    g_mode = mode;
}

std::string_view input_mode_name(MobileInputMode mode) {
    switch (mode) {
        case MobileInputMode::TouchScreen:
            return "TouchScreen";
        case MobileInputMode::SteeringWheel:
            return "SteeringWheel";
        case MobileInputMode::Gyro:
            return "Gyro";
    }
    // A value outside the enum falls back to the starting mode's name.
    return "TouchScreen";
}

// Matching is exact and case-sensitive: "wheel" gives SteeringWheel, "Wheel" gives nothing. The
// names from input_mode_name() read back to their modes.
std::optional<MobileInputMode> input_mode_named(std::string_view name) {
    if (name == "TouchScreen" || name == "touch") return MobileInputMode::TouchScreen;
    if (name == "SteeringWheel" || name == "wheel") return MobileInputMode::SteeringWheel;
    if (name == "Gyro" || name == "tilt") return MobileInputMode::Gyro;
    return std::nullopt;
}

}  // namespace fb::vehicle
