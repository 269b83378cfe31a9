#include "behaviours/ignore_collisions.h"

#include "platform/physics/physics_world.h"

namespace fb {

void IgnoreCollisions::describe(ClassBuilder<IgnoreCollisions>& c) {
    c.field("ignoreCollisionWith", &IgnoreCollisions::ignoreCollisionWith);
}

void IgnoreCollisions::start() {
    if (ignoreCollisionWith.empty()) return;
    auto* own = game_object().get_component<physics::Collider>();
    if (!own) return;
    // In list order; an empty entry is a scene error that ends the step there (checked access),
    // and the pairs set before it stay set.
    auto& world = physics::PhysicsWorld::of(engine());
    for (std::size_t i = 0; i < ignoreCollisionWith.size(); ++i)
        world.ignore_collision(*own, *ignoreCollisionWith[i]);
}

}  // namespace fb
