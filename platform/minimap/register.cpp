/*
 * Puts the two minimap component classes into the global class registry, each under its own C++
 * name.
 */
#include "platform/minimap/register.h"

#include "platform/core/registry.h"
#include "platform/minimap/display.h"
#include "platform/minimap/route.h"

namespace fb::minimap {

void register_minimap_classes() {
    ClassRegistry::global().add<MinimapRoute>("MinimapRoute");
    ClassRegistry::global().add<MinimapDisplay>("MinimapDisplay");
}

}  // namespace fb::minimap
