/*
 * Passes a collider's enabling, disabling, refresh and destruction on to the physics world, which
 * builds and holds the shapes. The world sets world_ when it first makes a record for the
 * collider; until then world() looks it up through the engine. The describe methods register the
 * fields of each kind.
 */
#include "platform/physics/colliders.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace fb::physics {

PhysicsWorld& Collider::world() const {
    return world_ ? *world_ : PhysicsWorld::of(engine());
}

void Collider::on_enable() {
    world().add_collider(*this);
}

void Collider::on_disable() {
    // Disabling keeps the world's record; only destruction drops it.
    if (world_) world_->remove_collider(*this);
}

Collider::~Collider() {
    if (world_) world_->forget_collider(*this);
}

void Collider::refresh() {
    world().refresh_collider(*this);
}

bool Collider::in_world() const {
    return world_ && world_->collider_in_world(*this);
}

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
    describe_common(c);
    c.field("size", &BoxCollider::size);
}

void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
    describe_common(c);
    c.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
    describe_common(c);
    c.field("radius", &CapsuleCollider::radius);
    c.field("height", &CapsuleCollider::height);
    c.field("direction", &CapsuleCollider::direction);
}

void MeshCollider::describe(ClassBuilder<MeshCollider>& c) {
    describe_common(c);
    c.field("mesh", &MeshCollider::mesh);
}

}  // namespace fb::physics
