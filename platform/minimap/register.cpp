#include "platform/minimap/register.h"

#include "platform/core/registry.h"
#include "platform/minimap/route.h"

namespace fb::minimap {

void register_minimap_classes() {
    ClassRegistry::global().add<MinimapRoute>("MinimapRoute");
}

}  // namespace fb::minimap
