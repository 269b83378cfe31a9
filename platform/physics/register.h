// Registers the physics components with the class registry (scene class names: Rigidbody,
// BoxCollider, SphereCollider, CapsuleCollider, MeshCollider).
#pragma once

namespace fb::physics {
void register_physics_classes();
}
