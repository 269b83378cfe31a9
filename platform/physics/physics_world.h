// The physics world of one engine: Bullet behind a pimpl, stepped at the engine's fixed step
// (so time scale 0 freezes it). Made on first use by Engine::service<PhysicsWorld>() and
// destroyed with the engine. It owns every Bullet object; components register with it.
//
// A fixed step: apply the bodies' settings (kinematic switch, frozen axes, gravity, mass),
// follow objects that game code moved (placing a body moves it there at rest), apply drag,
// step the solver, write the moving bodies' poses back to their objects, then hand out the
// trigger entries and contacts that began, in a stable order, to the behaviours of objects
// still active. Nothing of the game runs inside Bullet.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace fb {
class Engine;
class GameObject;
}  // namespace fb

namespace fb::physics {

class Collider;
class Rigidbody;
class WheeledBody;

/// What a ray cast hit.
struct RayHit {
    Weak<GameObject> object;  ///< the collider's object
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float distance = 0;  ///< from the ray's start, metres
};

/// Which colliders a ray cast looks past.
struct RayFilter {
    bool hit_triggers = false;
    /// An object whose colliders (its own and its body's) the ray passes through (the bus).
    const GameObject* ignore = nullptr;
};

/// A contact or trigger entry as the world handed it out (kept for the console).
struct ContactRecord {
    std::uint64_t serial = 0;
    double time = 0;  ///< game time of the step
    bool trigger = false;
    std::string a, a_tag, b, b_tag;  ///< object paths and tags
};

/// Counts that show the world's shape (the console and the benchmarks print them).
struct WorldStats {
    int bodies = 0;             ///< moving bodies in the world
    int static_shapes = 0;      ///< merged static scenery shapes
    int static_objects = 0;     ///< Bullet objects for static scenery and triggers
    int collision_objects = 0;  ///< everything the broadphase holds
    std::uint64_t steps = 0;
};

class PhysicsWorld {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of `engine`, made on first use.
    static PhysicsWorld& of(Engine& engine);

    Engine& engine() const { return engine_; }
    /// m/s², default (0, -9.81, 0).
    void set_gravity(Vec3 g);
    Vec3 gravity() const;

    /// The first collider along the segment from `from` to `to`; brings pending changes in
    /// first, so a collider enabled this frame is seen.
    std::optional<RayHit> raycast(Vec3 from, Vec3 to, const RayFilter& filter = {});

    /// Contacts between the two colliders stop, both ways, from now on (not undone).
    void ignore_collision(Collider& a, Collider& b);
    bool ignores(const Collider& a, const Collider& b) const;

    /// Contacts and trigger entries handed out with a serial >= `since`, oldest first (the
    /// most recent few thousand are kept).
    std::vector<ContactRecord> contacts_since(std::uint64_t since) const;
    std::uint64_t next_contact_serial() const;
    WorldStats stats() const;

    /// One fixed step of `dt` seconds (the engine calls it; tests and benchmarks may too).
    void step(double dt);

    // Called by the components.
    void add_body(Rigidbody& body);
    void remove_body(Rigidbody& body);
    void add_collider(Collider& collider);
    void remove_collider(Collider& collider);
    void refresh_collider(Collider& collider);
    void forget_body(Rigidbody& body);  ///< its component is being destroyed
    void forget_collider(Collider& collider);
    bool body_in_world(const Rigidbody& body) const;
    bool collider_in_world(const Collider& collider) const;
    int placed_count(const Rigidbody& body) const;
    Vec3 body_velocity(const Rigidbody& body) const;
    void set_body_velocity(Rigidbody& body, Vec3 v);
    Vec3 body_angular_velocity(const Rigidbody& body) const;
    void set_body_angular_velocity(Rigidbody& body, Vec3 w);
    void add_body_force(Rigidbody& body, Vec3 f, bool impulse);

    struct Impl;  // Bullet lives here (physics_world_impl.h, private to this folder)
    Impl& impl() { return *impl_; }

  private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fb::physics
