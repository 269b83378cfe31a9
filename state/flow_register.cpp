/*
 * Adds the two splash classes to the global registry, each under its own class name.
 */
#include "state/flow_register.h"

#include "platform/core/registry.h"
#include "state/splash.h"
#include "state/splash_old.h"

namespace fb {

void register_flow_classes() {
    auto& registry = ClassRegistry::global();
    registry.add<Splash>("Splash");
    registry.add<Splash_OLD>("Splash_OLD");
}

}  // namespace fb
