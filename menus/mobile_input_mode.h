// The bus controls' input mode on a phone, chosen in the settings panel and used by the
// vehicle controls of the gameplay scene. One process-wide value, set at every choice.
#pragma once

namespace fb::menus {

enum class MobileInputMode { TouchScreen, SteeringWheel, Gyro };

MobileInputMode mobile_input_mode();
void set_mobile_input_mode(MobileInputMode mode);

}  // namespace fb::menus
