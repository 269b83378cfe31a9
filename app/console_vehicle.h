// The console's driving commands: `drive`, `gear`, `touch`, `vehicle` and `audio`. Added to a
// console by whoever creates it (the headless loop, the tests).
#pragma once

namespace fb {
class Console;
void add_vehicle_commands(Console& console);
}  // namespace fb
