// The console's route command: what the minimap route shows now. Added to each console by
// whoever creates it (add_route_commands).
#pragma once

namespace fb {

class Console;

/// Adds `route`: the current route of MinimapRoute::instance.
void add_route_commands(Console& console);

}  // namespace fb
