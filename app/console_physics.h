// The automation console's physics commands: `body PATH`, `contacts [SINCE]` and the waiting
// command `until CONDITION TIMEOUT`. Added to a console with add_physics_commands by whoever
// makes the console (the headless loop, tests).
#pragma once

namespace fb {

class Console;

void add_physics_commands(Console& console);

}  // namespace fb
