// The mobile input mode of the bus controls: which on-screen control set steers (touch buttons,
// steering wheel or tilt). One process-wide value, chosen in the settings panel and on the
// driving screen; read by the control widgets and the console. Starts as touch screen.
#pragma once

#include <optional>
#include <string_view>

namespace fb::vehicle {

enum class MobileInputMode { TouchScreen, SteeringWheel, Gyro };

MobileInputMode mobile_input_mode();
void set_mobile_input_mode(MobileInputMode mode);

/// "TouchScreen", "SteeringWheel" or "Gyro".
std::string_view input_mode_name(MobileInputMode mode);
/// The mode of a name ("TouchScreen", "SteeringWheel", "Gyro", or "touch", "wheel", "tilt").
std::optional<MobileInputMode> input_mode_named(std::string_view name);

}  // namespace fb::vehicle
