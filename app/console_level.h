// The console's level commands: `play LEVEL [BUS]` starts a level of "Gamescene" as the level
// selection would. Added to each console by whoever creates it (add_level_commands).
#pragma once

namespace fb {

class Console;

void add_level_commands(Console& console);

}  // namespace fb
