// Rigidbody: makes its object (and the colliders on it and below it) one moving body of the
// physics world. Created by the scene loader or add_component; the world owns the Bullet body
// behind it, which leaves the world while the object is inactive and comes back with it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace fb::physics {

class PhysicsWorld;

class Rigidbody : public Component {
  public:
    // Scene settings. The world reads them at every fixed step, so game code may write them
    // directly (the gate sets `drag`, the fuel stop `isKinematic`).
    float mass = 1;             ///< kg, > 0
    float drag = 0;             ///< linear drag: v <- v / (1 + drag * dt) per step, any drag >= 0
    float angularDrag = 0.05f;  ///< the same for the angular velocity
    bool useGravity = true;
    /// Moved only by its object's pose, pushes dynamic bodies, not pushed. Releasing it starts
    /// it at rest.
    bool isKinematic = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    /// Velocity in m/s (world). Zero while out of the world.
    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    /// Angular velocity in rad/s (world).
    Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 w);
    void set_drag(float d) { drag = d; }
    void set_kinematic(bool k) { isKinematic = k; }
    /// Freezes (or frees) the rotation about all three world axes.
    void set_freeze_rotation(bool frozen);
    /// Pushes with a force (N) for the next step, or an impulse (N·s) at once.
    void add_force(Vec3 force);
    void add_impulse(Vec3 impulse);
    /// In the world now (its object active, the component enabled).
    bool in_world() const;
    /// How often game code placed it (set its object's pose) since it entered the world.
    int placed_count() const;
    PhysicsWorld& world() const;

    void on_enable() override;
    void on_disable() override;
    ~Rigidbody() override;
    static void describe(ClassBuilder<Rigidbody>& c);

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace fb::physics
