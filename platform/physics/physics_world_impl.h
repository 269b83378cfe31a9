// Inside the physics world: the Bullet objects and the records that tie them to components.
// Private to platform/physics: nothing outside this folder includes it, so no Bullet type
// reaches game code.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace fb::physics {

struct BodyRec;
struct VehicleRec;

/// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2, kStaticMerged = 3 };

/// Broadphase groups: which kinds of objects meet at all.
enum Group : int { kDynamic = 1, kKinematic = 2, kStatic = 4, kTrigger = 8 };

struct ColliderRec {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    std::uint32_t id = 0;  // creation order: the stable order of contacts
    bool trigger = false;
    enum class Place {
        Pending,
        BodyChild,
        BodyTrigger,
        StaticMerged,
        StaticAlone
    } place = Place::Pending;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;             // a static mesh's triangles
    std::unique_ptr<btRigidBody> own;                 // StaticAlone and BodyTrigger
    BodyRec* body = nullptr;                          // BodyChild and BodyTrigger
    int static_index = -1;                            // StaticMerged: child index
    btTransform offset = btTransform::getIdentity();  // BodyTrigger: pose in the body's space
    const std::set<std::pair<std::uint32_t, std::uint32_t>>* ignored = nullptr;  // the world's
    Vec3 shape_origin{0, 0, 0};  // the shape's place in the object's own space (scaled)
    Vec3 last_position{0, 0, 0};
    Quat last_rotation{1, 0, 0, 0};
};

struct BodyRec {
    Rigidbody* rigidbody = nullptr;
    GameObject* object = nullptr;
    std::uint32_t id = 0;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btSphereShape> placeholder;  // stands in while it has no solid collider
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> children;  // solid colliders, in compound child order
    std::vector<ColliderRec*> triggers;
    std::vector<VehicleRec*> vehicles;
    bool in_world = false;
    bool wanted = false;  // its component is active and enabled
    bool shape_dirty = true;
    // What was last applied, to notice changes of the public fields.
    bool kinematic = false, gravity = true;
    float mass = 1;
    bool freeze[3] = {false, false, false};
    int group = kDynamic;
    Vec3 last_position{0, 0, 0};
    Quat last_rotation{1, 0, 0, 0};
    int placed = 0;
    bool drag_reported = false;  // a bad drag was logged once
};

/// One side of a contact: who is told and who is seen.
struct Side {
    std::uint64_t key = 0;            // body or collider unit
    GameObject* recipient = nullptr;  // the body's object, or the collider's own
    GameObject* seen = nullptr;       // the collider's object
    std::uint32_t seen_id = 0;        // its collider's id: the lowest touching one stands
};

struct PairKey {
    std::uint64_t a, b;
    bool trigger;
    auto operator<=>(const PairKey&) const = default;
};

struct PendingContact {
    PairKey key;
    Side a, b;
    Vec3 point, normal;  // normal from b to a
    float speed = 0;
};

/// The nearest hit of a ray.
struct RayResult {
    const btCollisionObject* object = nullptr;
    int child = -1;  // compound child index, when the hit object is a compound
    btVector3 point, normal;
    btScalar fraction = 1;
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    // Static scenery merged into one compound (a bounding-volume tree inside), one object.
    std::unique_ptr<btCompoundShape> static_shape;
    std::unique_ptr<btRigidBody> static_object;
    std::vector<ColliderRec*> static_children;
    bool static_in_world = false;

    std::unordered_map<const Collider*, std::unique_ptr<ColliderRec>> colliders;
    std::unordered_map<const Rigidbody*, std::unique_ptr<BodyRec>> bodies;
    std::vector<ColliderRec*> pending;     // colliders waiting to be placed
    std::vector<ColliderRec*> standalone;  // StaticAlone colliders (poses followed)
    std::vector<BodyRec*> live_bodies;     // in the world, in the order they came in
    std::set<std::pair<std::uint32_t, std::uint32_t>> ignored;  // collider ids, low first
    std::set<PairKey> touching;  // pairs in contact after the last step
    std::deque<ContactRecord> log;
    std::uint64_t next_serial = 1;
    std::uint32_t next_id = 1;
    std::uint64_t steps = 0;
    double time = 0;
    Vec3 gravity{0, -9.81f, 0};

    BodyRec& body_of(Rigidbody& rb);
    ColliderRec& rec_of(Collider& c);
    void flush();
    void place(ColliderRec& r);
    void unplace(ColliderRec& r);
    bool build_shape(ColliderRec& r, bool for_moving_body);
    void rebuild_body_shape(BodyRec& b);
    void enter_world(BodyRec& b);
    void leave_world(BodyRec& b);
    void apply_settings(BodyRec& b, double dt);
    void follow_object(BodyRec& b);
    void write_back(BodyRec& b);
    void follow_standalone(ColliderRec& r);
    void place_body_triggers(BodyRec& b);
    void collect(std::vector<PendingContact>& out);
    void deliver(const std::vector<PendingContact>& events);
    Side side_of(const btCollisionObject* o, int child_index) const;
    BodyRec* body_above(GameObject& o) const;
    bool ray(const btVector3& from, const btVector3& to, const RayFilter& filter,
             RayResult& out) const;
    void repend_colliders_below(GameObject& o);
};

/// Conversions between the scene's types and Bullet's.
inline btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 fb_vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat fb_quat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

}  // namespace fb::physics
