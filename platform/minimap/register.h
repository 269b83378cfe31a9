// Describes the minimap classes (MinimapRoute) in the global class registry. The app and the
// tests call it once at start.
#pragma once

namespace fb::minimap {

void register_minimap_classes();

}  // namespace fb::minimap
