/*
 * Passes the component's life cycle, velocities and forces on to the physics world, which holds
 * the Bullet body; the settings stay plain fields that the world reads at each fixed step. Queries
 * and teardown use world_ and do nothing, or answer zero or false, while it is null. Enabling and
 * the velocity and force setters go through world(), which may make the world.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace fb::physics {

void Rigidbody::describe(ClassBuilder<Rigidbody>& c) {
    c.field("mass", &Rigidbody::mass);
    c.field("drag", &Rigidbody::drag);
    c.field("angularDrag", &Rigidbody::angularDrag);
    c.field("useGravity", &Rigidbody::useGravity);
    c.field("isKinematic", &Rigidbody::isKinematic);
    c.field("freezeRotationX", &Rigidbody::freezeRotationX);
    c.field("freezeRotationY", &Rigidbody::freezeRotationY);
    c.field("freezeRotationZ", &Rigidbody::freezeRotationZ);
}

// The fallback is not stored in world_, so calling this does not attach the body.
PhysicsWorld& Rigidbody::world() const {
    return world_ ? *world_ : PhysicsWorld::of(engine());
}

void Rigidbody::on_enable() {
    world().add_body(*this);
}

void Rigidbody::on_disable() {
    if (world_) world_->remove_body(*this);
}

// The world's records are keyed by this component's address and point back at it, so they must go
// before its memory does.
Rigidbody::~Rigidbody() {
    if (world_) world_->forget_body(*this);
}

Vec3 Rigidbody::velocity() const {
    return world_ ? world_->body_velocity(*this) : Vec3(0, 0, 0);
}

void Rigidbody::set_velocity(Vec3 v) {
    world().set_body_velocity(*this, v);
}

Vec3 Rigidbody::angular_velocity() const {
    return world_ ? world_->body_angular_velocity(*this) : Vec3(0, 0, 0);
}

void Rigidbody::set_angular_velocity(Vec3 w) {
    world().set_body_angular_velocity(*this, w);
}

// Sets only the fields; a body already moving keeps its spin until the world's next fixed step
// applies them.
void Rigidbody::set_freeze_rotation(bool frozen) {
    freezeRotationX = freezeRotationY = freezeRotationZ = frozen;
}

void Rigidbody::add_force(Vec3 force) {
    world().add_body_force(*this, force, false);
}

void Rigidbody::add_impulse(Vec3 impulse) {
    world().add_body_force(*this, impulse, true);
}

bool Rigidbody::in_world() const {
    return world_ && world_->body_in_world(*this);
}

int Rigidbody::placed_count() const {
    return world_ ? world_->placed_count(*this) : 0;
}

}  // namespace fb::physics
