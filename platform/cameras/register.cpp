/*
 * Adds ChaseCamera to the global registry under the name that scenes write.
 */
#include "platform/cameras/register.h"

#include "platform/cameras/chase_camera.h"
#include "platform/core/registry.h"

namespace fb::cameras {

void register_camera_classes() {
    auto& r = ClassRegistry::global();
    r.add<ChaseCamera>("ChaseCamera");
}

}  // namespace fb::cameras
