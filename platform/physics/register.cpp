#include "platform/physics/register.h"

#include "platform/core/registry.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace fb::physics {

void register_physics_classes() {
    auto& r = ClassRegistry::global();
    r.add<Rigidbody>("Rigidbody");
    r.add<Collider>("Collider");  // named by references to any kind; not made by scenes
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<MeshCollider>("MeshCollider");
}

}  // namespace fb::physics
