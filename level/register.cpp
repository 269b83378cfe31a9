/*
 * Adds Gamemanager and Player to the global class registry, each under its own name.
 */
#include "level/register.h"

#include "level/gamemanager.h"
#include "level/player.h"
#include "platform/core/registry.h"

namespace fb {

void register_level_classes() {
    auto& registry = ClassRegistry::global();
    registry.add<Gamemanager>("Gamemanager");
    registry.add<Player>("Player");
}

}  // namespace fb
