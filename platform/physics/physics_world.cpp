// The physics world. Sections:
//   1. Set-up and the ignored-pair filter
//   2. Records: bodies and colliders, placing colliders (body child, merged static, alone)
//   3. The fixed step: settings, poses, drag, solver, write-back
//   4. Contacts: collecting pairs that began, handing them out
//   5. Queries: ray casts, velocities, stats
#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/media/mesh_data.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/scenery_tree_impl.h"
#include "platform/physics/vehicle_impl.h"

namespace fb::physics {

// --- 1. Set-up and the ignored-pair filter ----------------------------------------------------

namespace {

// Contact records kept for contacts_since(); deliver() drops the oldest beyond this number.
constexpr std::size_t kKeptContacts = 4000;
constexpr float kPlacedDistance = 1e-4f;  // a pose this far from the last written was set
constexpr float kLargeBox = 100.0f;       // half-extent (m) above which scenery boxes are meshes

/// Ignored pairs are checked per collider, inside compounds too: Bullet asks before it
/// collides two child shapes, and each shape knows its collider record.
bool child_pair_allowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    // Both pointers are set at the end of build_shape(), so a body's placeholder sphere has none
    // and is let through. The pair is looked up lower id first, the way ignore_collision() stores
    // it: colliders 9 and 4 are found as {4, 9} whichever shape Bullet passes first.
    const auto* a = static_cast<const ColliderRec*>(s0->getUserPointer());
    const auto* b = static_cast<const ColliderRec*>(s1->getUserPointer());
    if (!a || !b || !a->ignored || a->ignored->empty()) return true;
    return a->ignored->count({std::min(a->id, b->id), std::max(a->id, b->id)}) == 0;
}

// Bullet keeps these hooks as process-wide globals, one for a compound against another shape and
// one for two compounds, so both are set and worlds in the same process share them. That works
// because the filter reaches the ignored set through the collider record, not through a world.
struct FilterInstall {
    FilterInstall() {
        gCompoundChildShapePairCallback = child_pair_allowed;
        gCompoundCompoundChildShapePairCallback = child_pair_allowed;
    }
};

// Scale per axis with the ancestors included, taken as the length of each basis column of the
// world matrix. Signs are lost: a scale of -2 comes back as 2.
Vec3 lossy_scale(const GameObject& o) {
    const glm::mat4 m = o.transform().world_matrix();
    return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

bool moved(Vec3 p, Quat q, Vec3 last_p, Quat last_q) {
    return glm::length(p - last_p) > kPlacedDistance ||
           std::abs(glm::dot(q, last_q)) < 1.0f - 1e-6f;
}

btTransform pose_of(Vec3 p, Quat q) {
    return btTransform(bt(q), bt(p));
}

}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    // Static local, so the hooks are installed once, when the first world is made.
    static FilterInstall install;
    // Pools sized for a level's few dozen moving bodies (Bullet's default of 4096 each costs
    // megabytes and time at every scene load); beyond them Bullet takes memory as it goes.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    world->setGravity(bt(gravity));
    // Static scenery's bounds are updated when it changes, not every step.
    world->setForceUpdateAllAabbs(false);
    static_shape = std::make_unique<btCompoundShape>(true);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, static_shape.get());
    // Mass 0 makes it a static body. It joins the Bullet world with the first merged collider in
    // place(). Its user pointer is null because one object stands for many colliders; side_of()
    // finds the right one by child index.
    static_object = std::make_unique<btRigidBody>(info);
    static_object->setUserIndex(kStaticMerged);
    static_object->setUserPointer(nullptr);
}

PhysicsWorld::Impl::~Impl() {
    // Vehicles go first, while the world and their chassis bodies still exist.
    for (auto& [rb, b] : bodies)
        for (VehicleRec* v : b->vehicles) {
            v->leave_world(*world);
            v->chassis_gone();
        }
    // Remove everything from the world before the shapes and objects are freed.
    for (int i = world->getNumCollisionObjects() - 1; i >= 0; --i)
        world->removeCollisionObject(world->getCollisionObjectArray()[i]);
    // Components may outlive the world. With world_ cleared, a collider's later on_disable() and
    // destructor skip the call into it.
    for (auto& [c, r] : colliders)
        if (r->collider) r->collider->world_ = nullptr;
    for (auto& [rb, b] : bodies)
        if (b->rigidbody) b->rigidbody->world_ = nullptr;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {
    // The engine calls back through the captured pointer, so this object must live for as long as
    // the engine runs fixed steps.
    engine_.add_fixed_step([this](double dt) { step(dt); });
}

// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
    return engine.service<PhysicsWorld>();
}

void PhysicsWorld::set_gravity(Vec3 g) {
    impl_->gravity = g;
    impl_->world->setGravity(bt(g));
    // Bullet's own setGravity skips sleeping bodies. Making the applied flag the opposite of the
    // setting lets apply_settings() see a difference at the next step, set the new gravity and
    // wake the body.
    for (BodyRec* b : impl_->live_bodies) b->gravity = !b->rigidbody->useGravity;  // re-apply
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::ignore_collision(Collider& a, Collider& b) {
    if (&a == &b) return;
    // rec_of() makes a record when there is none, so a pair can be set before either collider has
    // entered the world. The pair is kept by id, so it holds through disabling, refreshing and
    // moving to another body.
    ColliderRec& ra = impl_->rec_of(a);
    ColliderRec& rb = impl_->rec_of(b);
    impl_->ignored.insert({std::min(ra.id, rb.id), std::max(ra.id, rb.id)});
    // Contact caches between them are dropped, so no old contact point outlives the setting.
    for (ColliderRec* r : {&ra, &rb}) {
        // The Bullet object that carries the collider now: its own, its body's compound or the
        // merged scenery. A collider still waiting to be placed has none, and so no cached
        // contacts to drop.
        btCollisionObject* o = r->own    ? r->own.get()
                               : r->body ? static_cast<btCollisionObject*>(r->body->body.get())
                               : r->place == ColliderRec::Place::StaticMerged
                                   ? static_cast<btCollisionObject*>(impl_->static_object.get())
                                   : nullptr;
        if (o && o->getBroadphaseHandle())
            impl_->world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
                o->getBroadphaseHandle(), impl_->dispatcher.get());
    }
}

bool PhysicsWorld::ignores(const Collider& a, const Collider& b) const {
    auto ia = impl_->colliders.find(&a), ib = impl_->colliders.find(&b);
    // A collider without a record cannot be in a pair. Unlike ignore_collision(), this lookup
    // makes no record.
    if (ia == impl_->colliders.end() || ib == impl_->colliders.end()) return false;
    const std::uint32_t x = ia->second->id, y = ib->second->id;
    return impl_->ignored.count({std::min(x, y), std::max(x, y)}) > 0;
}

// --- 2. Records -------------------------------------------------------------------------------

BodyRec& PhysicsWorld::Impl::body_of(Rigidbody& rb) {
    // Records sit behind unique_ptr, so their addresses stay put while the map grows. Bullet's
    // user pointers, live_bodies and the collider records' body pointers rely on that.
    auto& slot = bodies[&rb];
    if (!slot) {
        slot = std::make_unique<BodyRec>();
        slot->rigidbody = &rb;
        slot->object = &rb.game_object();
        slot->id = next_id++;
        slot->shape = std::make_unique<btCompoundShape>(true);
        // An empty compound has no extent to take bounds and inertia from, so a small sphere fills
        // in until the body has a collider. It has no collider record of its own.
        slot->placeholder = std::make_unique<btSphereShape>(0.01f);
        slot->shape->addChildShape(btTransform::getIdentity(), slot->placeholder.get());
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, slot->shape.get());
        slot->body = std::make_unique<btRigidBody>(info);
        slot->body->setUserIndex(kBodyObject);
        slot->body->setUserPointer(slot.get());
        slot->body->setFriction(0.6f);
        rb.world_ = &owner;
    }
    return *slot;
}

ColliderRec& PhysicsWorld::Impl::rec_of(Collider& c) {
    auto& slot = colliders[&c];
    if (!slot) {
        slot = std::make_unique<ColliderRec>();
        slot->collider = &c;
        slot->object = &c.game_object();
        slot->id = next_id++;
        // The pair filter is handed nothing but shapes, so each record carries a pointer to its
        // world's ignored set.
        slot->ignored = &ignored;
        c.world_ = &owner;
    }
    return *slot;
}

BodyRec* PhysicsWorld::Impl::body_above(GameObject& o) const {
    for (GameObject* p = &o; p; p = p->parent())
        if (auto* rb = p->get_component<Rigidbody>()) {
            auto it = bodies.find(rb);
            // `wanted` is tested rather than `in_world`, so a collider can attach to a body that
            // has not entered Bullet yet.
            if (it != bodies.end() && it->second->wanted) return it->second.get();
            return nullptr;  // the nearest body decides, even when it is out of the world
        }
    return nullptr;
}

void PhysicsWorld::add_body(Rigidbody& rb) {
    BodyRec& b = impl_->body_of(rb);
    b.wanted = true;
    // Colliders at and below it that were placed as static scenery become part of it.
    impl_->repend_colliders_below(rb.game_object());
}

void PhysicsWorld::remove_body(Rigidbody& rb) {
    auto it = impl_->bodies.find(&rb);
    if (it == impl_->bodies.end()) return;
    BodyRec& b = *it->second;
    b.wanted = false;
    impl_->leave_world(b);
    // Its colliders wait: they leave with their objects, or stay as scenery without the body.
    auto kids = b.children;
    auto trig = b.triggers;
    // The loops run over copies, because unplace() erases each collider from the body's own lists.
    // Since `wanted` is now false, body_above() returns null for them at the next flush().
    for (ColliderRec* r : kids) {
        impl_->unplace(*r);
        impl_->pending.push_back(r);
    }
    for (ColliderRec* r : trig) {
        impl_->unplace(*r);
        impl_->pending.push_back(r);
    }
}

void PhysicsWorld::forget_body(Rigidbody& rb) {
    auto it = impl_->bodies.find(&rb);
    if (it == impl_->bodies.end()) return;
    // remove_body() still needs the record, and the vehicles must let go of their chassis before
    // erasing the record frees the Bullet body.
    remove_body(rb);
    for (VehicleRec* v : it->second->vehicles) v->chassis_gone();
    impl_->bodies.erase(it);
}

void PhysicsWorld::forget_collider(Collider& c) {
    auto it = impl_->colliders.find(&c);
    if (it == impl_->colliders.end()) return;
    // Taken out of its compound or the world first: Bullet holds raw pointers to the shape and to
    // the record that erase() frees.
    remove_collider(c);
    impl_->colliders.erase(it);
}

void PhysicsWorld::add_collider(Collider& c) {
    ColliderRec& r = impl_->rec_of(c);
    // Nothing is built here. A collider that is enabled and then moved before the next flush() is
    // placed with its final pose, and one already placed or waiting is not queued again.
    if (r.place != ColliderRec::Place::Pending) return;
    if (std::find(impl_->pending.begin(), impl_->pending.end(), &r) == impl_->pending.end())
        impl_->pending.push_back(&r);
}

void PhysicsWorld::remove_collider(Collider& c) {
    auto it = impl_->colliders.find(&c);
    if (it == impl_->colliders.end()) return;
    ColliderRec& r = *it->second;
    // A collider disabled before the next flush() is still queued. It has to leave the queue, or a
    // pointer would remain there to a record that forget_collider() frees.
    std::erase(impl_->pending, &r);
    impl_->unplace(r);
}

void PhysicsWorld::refresh_collider(Collider& c) {
    auto it = impl_->colliders.find(&c);
    if (it == impl_->colliders.end()) return;
    ColliderRec& r = *it->second;
    // Read before remove_collider() clears both signs. A collider that is neither placed nor
    // queued, such as a disabled one, is not brought in by a refresh.
    const bool was_placed =
        r.place != ColliderRec::Place::Pending ||
        std::find(impl_->pending.begin(), impl_->pending.end(), &r) != impl_->pending.end();
    remove_collider(c);
    if (was_placed) add_collider(c);
}

void PhysicsWorld::Impl::repend_colliders_below(GameObject& o) {
    std::vector<Collider*> found;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        for (auto* c : g.get_components<Collider>()) found.push_back(c);
        for (auto& ch : g.children()) walk(*ch);
    };
    walk(o);
    for (Collider* c : found) {
        auto it = colliders.find(c);
        if (it == colliders.end()) continue;
        ColliderRec& r = *it->second;
        // Pending also covers disabled colliders, which must not come back because a body was
        // added above them.
        if (r.place == ColliderRec::Place::Pending) continue;
        unplace(r);
        pending.push_back(&r);
    }
}

bool PhysicsWorld::Impl::build_shape(ColliderRec& r, bool for_moving_body) {
    Collider& c = *r.collider;
    const Vec3 s = glm::abs(lossy_scale(*r.object));
    // The offset is scaled here and rotated in place(). With center (0, 1, 0) on an object scaled
    // by 2 it is (0, 2, 0) before rotation.
    r.shape_origin = c.center * s;
    r.shape.reset();
    r.mesh.reset();
    auto bad = [&](const std::string& what) {
        owner.engine().log().error(std::string(c.class_name()) + " on \"" + r.object->path() +
                                   "\": " + what + "; it stays out of the physics world");
        return false;
    };
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        // The sign of the size is dropped and each half-extent is at least 1 mm, so a box with a
        // size of 0 on one axis still has some thickness.
        const Vec3 half = glm::max(glm::abs(box->size) * s * 0.5f, Vec3(1e-3f));
        // Written as a negated test so that NaN, which fails the comparison, is rejected. The
        // radius tests below work the same way.
        if (!(half.x >= 0 && half.y >= 0 && half.z >= 0)) return bad("size is not a number");
        // A floor 300 m wide has a half-extent of 150 and becomes a mesh; at exactly 200 m it is
        // 100 and stays a box. Setting r.mesh also makes place() give it a Bullet object of its
        // own.
        if (!for_moving_body && !r.trigger && std::max({half.x, half.y, half.z}) > kLargeBox) {
            // Bullet's ray against a large box is off by centimetres to metres (a 4 km ground
            // lost a wheel in ten), so large scenery boxes are twelve triangles instead.
            r.mesh = std::make_unique<btTriangleMesh>();
            const btVector3 h = bt(half);
            // The three low bits of i choose the signs of x, y and z: corner 5, binary 101, is
            // (+h.x, -h.y, +h.z).
            auto corner = [&](int i) {
                return btVector3(i & 1 ? h.x() : -h.x(), i & 2 ? h.y() : -h.y(),
                                 i & 4 ? h.z() : -h.z());
            };
            static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
            // Each face lists its corners in order around the rim, so the diagonal from f[0] to
            // f[2] splits it into two triangles.
            for (const auto& f : kFaces) {
                r.mesh->addTriangle(corner(f[0]), corner(f[1]), corner(f[2]));
                r.mesh->addTriangle(corner(f[0]), corner(f[2]), corner(f[3]));
            }
            r.shape = std::make_unique<btBvhTriangleMeshShape>(r.mesh.get(), true);
        } else {
            r.shape = std::make_unique<btBoxShape>(bt(half));
        }
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        // A sphere shape cannot be stretched, so the largest axis scale counts: radius 0.5 at
        // scale (1, 3, 2) gives 1.5.
        const float radius = sphere->radius * std::max({s.x, s.y, s.z});
        if (!(radius > 0)) return bad("radius must be above 0");
        r.shape = std::make_unique<btSphereShape>(radius);
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        const int axis = cap->direction;
        if (axis < 0 || axis > 2) return bad("direction must be 0 (X), 1 (Y) or 2 (Z)");
        const float along = s[axis];
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float radius = cap->radius * across;
        if (!(radius > 0)) return bad("radius must be above 0");
        // Bullet's capsule height is the straight part without the caps. Along Y at scale (1, 3,
        // 2), height 2 and radius 0.5 give a radius of 0.5 * 2 = 1 and a straight part of 2 * 3 -
        // 2 * 1 = 4. When the caps are at least as long as the whole height, it is 0 and the
        // capsule is a sphere.
        const float cylinder = std::max(0.0f, std::abs(cap->height) * along - 2 * radius);
        if (axis == 0) r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        if (axis == 1) r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        if (axis == 2) r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    } else if (auto* mc = dynamic_cast<MeshCollider*>(&c)) {
        std::string error;
        const media::MeshData* data = media::MeshLibrary::shared().get(mc->mesh, &error);
        if (!data) return bad("mesh \"" + mc->mesh + "\": " + error);
        if (data->vertices.empty()) return bad("mesh \"" + mc->mesh + "\" has no vertices");
        if (for_moving_body || r.trigger) {
            // Bullet's triangle mesh shape is meant for static geometry, so moving bodies and
            // triggers get the convex hull, in which hollows of the mesh count as filled. The
            // bounds are computed once after the last point instead of after each one.
            auto hull = std::make_unique<btConvexHullShape>();
            for (const auto& v : data->vertices) hull->addPoint(bt(v.position * s), false);
            hull->recalcLocalAabb();
            r.shape = std::move(hull);
        } else {
            r.mesh = std::make_unique<btTriangleMesh>();
            const auto& ix = data->indices;
            // Whole triangles only: one or two leftover indices are dropped. Adding on the left
            // avoids the unsigned wrap that ix.size() - 2 would give for an empty list.
            for (std::size_t i = 0; i + 2 < ix.size(); i += 3)
                r.mesh->addTriangle(bt(data->vertices[ix[i]].position * s),
                                    bt(data->vertices[ix[i + 1]].position * s),
                                    bt(data->vertices[ix[i + 2]].position * s));
            if (r.mesh->getNumTriangles() == 0)
                return bad("mesh \"" + mc->mesh + "\" has no triangles");
            r.shape = std::make_unique<btBvhTriangleMeshShape>(r.mesh.get(), true);
        }
    } else {
        return bad("unknown collider kind");
    }
    r.shape->setUserPointer(&r);
    return true;
}

void PhysicsWorld::Impl::place(ColliderRec& r) {
    Collider& c = *r.collider;
    // Returning early leaves the record Pending and out of the queue, which flush() has already
    // emptied. An inactive collider is queued again by its next on_enable().
    if (!c.is_active_and_enabled() || r.object->destroy_pending()) return;
    // Set before build_shape(), which reads it, and kept until the next placing: changing
    // isTrigger on a live collider does nothing until it is placed again.
    r.trigger = c.isTrigger;
    BodyRec* b = body_above(*r.object);
    if (!build_shape(r, b != nullptr)) return;
    const bool mesh = r.mesh != nullptr;
    const Vec3 pos = r.object->transform().position();
    const Quat rot = r.object->transform().rotation();
    const Vec3 origin = pos + rot * r.shape_origin;
    r.last_position = pos;
    r.last_rotation = rot;

    if (b) {
        const Vec3 bp = b->object->transform().position();
        const Quat bq = b->object->transform().rotation();
        const Quat inv = glm::inverse(bq);
        // The shape's pose in the body's own frame. With the body at (10, 0, 0) turned 90 degrees
        // about Y and the shape at (10, 0, -2), the offset is (2, 0, 0). Scale plays no part,
        // since the shape is already scaled.
        r.offset = pose_of(inv * (origin - bp), inv * rot);
        r.body = b;
        if (r.trigger) {
            // A trigger cannot be a child of the compound, because the no-response flag applies to
            // a whole object. It becomes a separate kinematic body that place_body_triggers()
            // carries along. It must not fall asleep, since Bullet refreshes bounds in each step
            // for active objects only.
            r.place = ColliderRec::Place::BodyTrigger;
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, r.shape.get());
            r.own = std::make_unique<btRigidBody>(info);
            r.own->setCollisionFlags(r.own->getCollisionFlags() |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                     btCollisionObject::CF_KINEMATIC_OBJECT);
            r.own->setActivationState(DISABLE_DEACTIVATION);
            r.own->setUserIndex(kColliderObject);
            r.own->setUserPointer(&r);
            r.own->setWorldTransform(b->body->getWorldTransform() * r.offset);
            b->triggers.push_back(&r);
            // If the body is not in the world yet, enter_world() adds its triggers with it.
            if (b->in_world) world->addRigidBody(r.own.get(), kTrigger, kDynamic | kKinematic);
        } else {
            r.place = ColliderRec::Place::BodyChild;
            b->children.push_back(&r);
            // Only marked here: flush() rebuilds the compound once, however many colliders the
            // body gained.
            b->shape_dirty = true;
        }
        return;
    }
    const btTransform pose = pose_of(origin, rot);
    // A trigger needs the no-response flag on an object of its own. For a mesh Bullet reports a
    // triangle index, not a child index, so side_of() could not tell merged meshes apart.
    if (r.trigger || mesh) {
        r.place = ColliderRec::Place::StaticAlone;
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, r.shape.get());
        info.m_startWorldTransform = pose;
        r.own = std::make_unique<btRigidBody>(info);
        r.own->setUserIndex(kColliderObject);
        r.own->setUserPointer(&r);
        r.own->setFriction(0.8f);
        if (r.trigger) {
            r.own->setCollisionFlags(r.own->getCollisionFlags() |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world->addRigidBody(r.own.get(), kTrigger, kDynamic | kKinematic);
        } else {
            world->addRigidBody(r.own.get(), kStatic, kDynamic);
        }
        standalone.push_back(&r);
        return;
    }
    r.place = ColliderRec::Place::StaticMerged;
    // static_children[i] must describe child i of the compound, so the index is read before the
    // child is added and both lists grow together.
    r.static_index = static_shape->getNumChildShapes();
    static_shape->addChildShape(pose, r.shape.get());
    static_children.push_back(&r);
    if (!static_in_world) {
        world->addRigidBody(static_object.get(), kStatic, kDynamic);
        static_object->setFriction(0.8f);
        static_in_world = true;
    } else {
        // Bounds of resting objects are not refreshed by the step, so the compound's new extent
        // has to be passed to the broadphase by hand.
        world->updateSingleAabb(static_object.get());
    }
}

void PhysicsWorld::Impl::unplace(ColliderRec& r) {
    using P = ColliderRec::Place;
    switch (r.place) {
        case P::Pending:
            break;
        case P::BodyChild:
            // Rebuilt at once, in the world or not: the compound must not keep the shape freed
            // below.
            std::erase(r.body->children, &r);
            rebuild_body_shape(*r.body);
            break;
        case P::BodyTrigger:
            std::erase(r.body->triggers, &r);
            // leave_world() may have taken it out already.
            if (r.own->isInWorld()) world->removeRigidBody(r.own.get());
            break;
        case P::StaticAlone:
            if (r.own->isInWorld()) world->removeRigidBody(r.own.get());
            std::erase(standalone, &r);
            break;
        case P::StaticMerged: {
            // Bullet moves the last child into the freed slot; the index list does the same.
            const int i = r.static_index;
            // With five children and i = 1, child 4 moves into slot 1, so static_children[1] takes
            // its record and that record's static_index becomes 1. If the two lists drifted apart,
            // contacts and rays would name the wrong object.
            const int last = static_shape->getNumChildShapes() - 1;
            static_shape->removeChildShapeByIndex(i);
            if (i != last) {
                static_children[i] = static_children[last];
                static_children[i]->static_index = i;
            }
            static_children.pop_back();
            if (static_in_world) world->updateSingleAabb(static_object.get());
            // Contacts with a moved child index are rebuilt by Bullet (the shape's revision).
            break;
        }
    }
    if (r.place == P::StaticAlone || r.place == P::StaticMerged) {
        // Its pairs end, so coming back while touching is a new entry; and bodies asleep on it
        // wake up, or they would hang in the air where it was.
        std::erase_if(touching, [&](const PairKey& k) { return k.a == r.id || k.b == r.id; });
        for (BodyRec* b : live_bodies)
            if (!b->kinematic) b->body->activate(true);
    }
    r.place = P::Pending;
    r.body = nullptr;
    r.static_index = -1;
    // Freed in order of use: the Bullet object points at the shape, and a mesh shape points at its
    // triangles.
    r.own.reset();
    r.shape.reset();
    r.mesh.reset();
}

void PhysicsWorld::Impl::rebuild_body_shape(BodyRec& b) {
    while (b.shape->getNumChildShapes() > 0) b.shape->removeChildShapeByIndex(0);
    // Children are added in the order of b.children, because side_of() uses Bullet's child index
    // to look into that list.
    for (ColliderRec* r : b.children) b.shape->addChildShape(r->offset, r->shape.get());
    if (b.children.empty()) b.shape->addChildShape(btTransform::getIdentity(), b.placeholder.get());
    b.shape->recalculateLocalAabb();
    b.shape_dirty = false;
    // Inertia depends on the shape, so it is worked out again here. Kinematic bodies are left out,
    // because they have no mass in Bullet.
    if (!b.kinematic && b.mass > 0) {
        btVector3 inertia(0, 0, 0);
        b.shape->calculateLocalInertia(b.mass, inertia);
        b.body->setMassProps(b.mass, inertia);
        b.body->updateInertiaTensor();
    }
    if (b.in_world) world->updateSingleAabb(b.body.get());
}

void PhysicsWorld::Impl::enter_world(BodyRec& b) {
    if (b.in_world) return;
    Rigidbody& rb = *b.rigidbody;
    const Vec3 p = b.object->transform().position();
    const Quat q = b.object->transform().rotation();
    b.body->setWorldTransform(pose_of(p, q));
    // The interpolation pose has to match, or a kinematic body would start with a velocity
    // measured from wherever it was before.
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->clearForces();
    b.last_position = p;
    b.last_rotation = q;
    b.placed = 0;
    // Settings are applied fresh: the applied copies are made to differ.
    b.kinematic = !rb.isKinematic;
    b.mass = -1;
    b.gravity = !rb.useGravity;
    for (int i = 0; i < 3; ++i) b.freeze[i] = !b.freeze[i];
    b.group = rb.isKinematic ? kKinematic : kDynamic;
    // A kinematic body pairs with moving bodies and triggers but not with scenery or other
    // kinematic bodies, so a gate can swing through a wall without making contacts. Bullet needs
    // the masks of both sides to agree, and scenery is added with kDynamic alone.
    world->addRigidBody(
        b.body.get(), b.group,
        b.group == kDynamic ? (kDynamic | kKinematic | kStatic | kTrigger) : (kDynamic | kTrigger));
    b.in_world = true;
    live_bodies.push_back(&b);
    // Comes before the rebuild, since rebuild_body_shape() needs the real mass to compute the
    // inertia.
    apply_settings(b, 0);
    rebuild_body_shape(b);
    for (ColliderRec* r : b.triggers) {
        r->own->setWorldTransform(b.body->getWorldTransform() * r->offset);
        world->addRigidBody(r->own.get(), kTrigger, kDynamic | kKinematic);
    }
    if (!b.kinematic)
        for (VehicleRec* v : b.vehicles) v->enter_world(*world);
}

void PhysicsWorld::Impl::leave_world(BodyRec& b) {
    if (!b.in_world) return;
    // Vehicles are tied to the chassis body, so they leave before it does. Only the Bullet side is
    // undone: the record and its collider lists stay for a later enter_world().
    for (VehicleRec* v : b.vehicles) v->leave_world(*world);
    for (ColliderRec* r : b.triggers)
        if (r->own && r->own->isInWorld()) world->removeRigidBody(r->own.get());
    world->removeRigidBody(b.body.get());
    b.in_world = false;
    std::erase(live_bodies, &b);
    // Pairs with it end; coming back while touching is a new entry.
    std::erase_if(touching, [&](const PairKey& k) {
        // The same form of key as in side_of(): bit 32 marks a body and the low 32 bits hold its
        // id.
        const std::uint64_t key = (std::uint64_t(1) << 32) | b.id;
        return k.a == key || k.b == key;
    });
}

void PhysicsWorld::Impl::flush() {
    // Bodies first, so their colliders find them; in the order they were made, never in the
    // hash map's (addresses differ from run to run, and the solver's result with the order).
    std::vector<BodyRec*> entering;
    for (auto& [rb, b] : bodies)
        if (b->wanted && !b->in_world && rb->is_active_and_enabled() &&
            !b->object->destroy_pending())
            entering.push_back(b.get());
    std::sort(entering.begin(), entering.end(),
              [](const BodyRec* x, const BodyRec* y) { return x->id < y->id; });
    for (BodyRec* b : entering) enter_world(*b);
    if (pending.empty()) return;
    // The queue is taken over whole and emptied, so colliders that place() turns away are not
    // tried again at every step.
    auto batch = std::move(pending);
    pending.clear();
    std::sort(batch.begin(), batch.end(),
              [](const ColliderRec* x, const ColliderRec* y) { return x->id < y->id; });
    // remove_body() and repend_colliders_below() queue without looking for duplicates. Sorting by
    // id has put equal entries side by side, as std::unique needs.
    batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
    std::vector<BodyRec*> touched;
    int merged = 0;
    for (ColliderRec* r : batch) {
        if (r->place != ColliderRec::Place::Pending) continue;
        place(*r);
        if (r->place == ColliderRec::Place::BodyChild) touched.push_back(r->body);
        if (r->place == ColliderRec::Place::StaticMerged) ++merged;
    }
    // Scenery comes in bulk, in scene order; one top-down rebuild keeps its tree balanced, so
    // a ray or a body near it visits a few nodes whatever the building count.
    if (merged > 16) optimize_top_down_kept(*static_shape->getDynamicAabbTree());
    // A body can be listed several times; the first rebuild clears shape_dirty and the others are
    // skipped. One that is not in the world is rebuilt when it enters.
    for (BodyRec* b : touched)
        if (b->shape_dirty && b->in_world) rebuild_body_shape(*b);
}

// --- 3. The fixed step ------------------------------------------------------------------------

void PhysicsWorld::Impl::apply_settings(BodyRec& b, double) {
    // Compares the component's fields with the copies last applied and changes Bullet only where
    // they differ, so a field that game code sets takes effect at the next step.
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    auto checked_mass = [&] {
        const float mass = rb.mass;
        if (mass > 0 && !std::isinf(mass)) return mass;
        // Once a bad mass has been replaced, b.mass is 1, so later steps stay quiet instead of
        // logging the same error again.
        if (b.mass != 1)
            owner.engine().log().error("Rigidbody on \"" + b.object->path() + "\": mass " +
                                       std::to_string(rb.mass) +
                                       " must be a number above 0; using 1");
        return 1.0f;
    };
    auto set_mass = [&](float mass) {
        b.mass = mass;
        btVector3 inertia(0, 0, 0);
        b.shape->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
    };
    if (rb.isKinematic != b.kinematic) {
        // Out of the world while it changes kind: Bullet files a body by its kind when added.
        b.kinematic = rb.isKinematic;
        world->removeRigidBody(&body);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.clearForces();
        if (b.kinematic) {
            body.setCollisionFlags(body.getCollisionFlags() |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(0, btVector3(0, 0, 0));
            b.mass = 0;
            b.group = kKinematic;
        } else {
            body.setCollisionFlags(body.getCollisionFlags() &
                                   ~btCollisionObject::CF_KINEMATIC_OBJECT);
            set_mass(checked_mass());  // before it is added, so it is filed as moving
            b.group = kDynamic;
        }
        world->addRigidBody(&body, b.group,
                            b.group == kDynamic ? (kDynamic | kKinematic | kStatic | kTrigger)
                                                : (kDynamic | kTrigger));
        // Forced, because Bullet's plain setter does not leave DISABLE_DEACTIVATION. A sleeping
        // kinematic body would not get a velocity from its moves, and a chassis stays awake for
        // its vehicles.
        body.forceActivationState(b.kinematic || !b.vehicles.empty() ? DISABLE_DEACTIVATION
                                                                     : ACTIVE_TAG);
        b.gravity = !rb.useGravity;  // addRigidBody set the world's gravity again
        // A held vehicle rests: its wheels would divide by the chassis's zero inverse mass.
        for (VehicleRec* v : b.vehicles) {
            if (b.kinematic)
                v->leave_world(*world);
            else if (b.in_world)
                v->enter_world(*world);
        }
    }
    if (!b.kinematic) {
        const float mass = checked_mass();
        if (mass != b.mass) {
            set_mass(mass);
            b.gravity = !rb.useGravity;  // setMassProps keeps gravity as acceleration: re-set
        }
    }
    if (rb.useGravity != b.gravity) {
        b.gravity = rb.useGravity;
        if (b.gravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(bt(gravity));
        } else {
            // The flag matters beyond this call: without it Bullet would put the world's gravity
            // back at the next addRigidBody or setGravity.
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        // A sleeping body would otherwise stay where it hangs after its gravity is switched on.
        body.activate(true);
    }
    const bool freeze[3] = {rb.freezeRotationX, rb.freezeRotationY, rb.freezeRotationZ};
    if (!std::equal(freeze, freeze + 3, b.freeze)) {
        std::copy(freeze, freeze + 3, b.freeze);
        // A factor of 0 stops new spin about that world axis but not the spin the body already
        // has, which is cleared below. Freezing X and Z gives (0, 1, 0): the body can turn but not
        // tip over.
        body.setAngularFactor(btVector3(freeze[0] ? 0 : 1, freeze[1] ? 0 : 1, freeze[2] ? 0 : 1));
        btVector3 w = body.getAngularVelocity();
        for (int i = 0; i < 3; ++i)
            if (freeze[i]) w[i] = 0;
        body.setAngularVelocity(w);
    }
}

void PhysicsWorld::Impl::follow_object(BodyRec& b) {
    // The pose is compared with the one stored after the last step or placement, so what
    // write_back() wrote is not mistaken for a move by game code.
    const Vec3 p = b.object->transform().position();
    const Quat q = b.object->transform().rotation();
    if (b.kinematic) {
        // Moved by its object only (animators, path followers, game code).
        if (moved(p, q, b.last_position, b.last_rotation)) {
            // The interpolation pose stays where it was, so Bullet gives the body the velocity
            // of this move and it pushes what it meets.
            b.body->setWorldTransform(pose_of(p, q));
            b.last_position = p;
            b.last_rotation = q;
        }
        return;
    }
    if (!moved(p, q, b.last_position, b.last_rotation)) return;
    // Game code placed it: it goes there at rest.
    b.body->setWorldTransform(pose_of(p, q));
    // Unlike for a kinematic body, the interpolation pose goes along, so the jump is not taken as
    // motion.
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->clearForces();
    b.body->activate(true);
    b.last_position = p;
    b.last_rotation = q;
    ++b.placed;
    for (VehicleRec* v : b.vehicles) v->placed();
}

void PhysicsWorld::Impl::write_back(BodyRec& b) {
    if (b.kinematic) return;
    const btTransform& t = b.body->getWorldTransform();
    Transform& tr = b.object->transform();
    tr.set_position(fb_vec(t.getOrigin()));
    tr.set_rotation(fb_quat(t.getRotation()));
    // Read back from the transform rather than copied from Bullet. Rounding on the way through
    // parent transforms could change the value slightly, and follow_object() must not take that
    // for a placement and stop the body.
    b.last_position = tr.position();
    b.last_rotation = tr.rotation();
}

void PhysicsWorld::Impl::place_body_triggers(BodyRec& b) {
    for (ColliderRec* r : b.triggers)
        if (r->own) r->own->setWorldTransform(b.body->getWorldTransform() * r->offset);
}

void PhysicsWorld::Impl::follow_standalone(ColliderRec& r) {
    const Vec3 p = r.object->transform().position();
    const Quat q = r.object->transform().rotation();
    if (!moved(p, q, r.last_position, r.last_rotation)) return;
    r.last_position = p;
    r.last_rotation = q;
    // Turns the scaled offset with the object, as place() did. Only position and rotation are
    // followed; a new scale needs refresh().
    r.own->setWorldTransform(pose_of(p + q * r.shape_origin, q));
    world->updateSingleAabb(r.own.get());
}

void PhysicsWorld::step(double dt) {
    Impl& w = *impl_;
    // Rejects zero, negative and NaN steps alike.
    if (!(dt > 0)) return;
    // What was queued since the last step enters before the bodies are walked, so a collider
    // enabled this frame takes part in this step.
    w.flush();
    for (std::size_t i = 0; i < w.live_bodies.size(); ++i) {
        BodyRec& b = *w.live_bodies[i];
        w.apply_settings(b, dt);
        w.follow_object(b);
        if (!b.kinematic) {
            // The game's drag: v / (1 + drag·dt) for any drag >= 0 (Bullet's damping stops at 1).
            const float d = b.rigidbody->drag, a = b.rigidbody->angularDrag;
            if (!(d >= 0 && a >= 0) || std::isinf(d) || std::isinf(a)) {
                if (!b.drag_reported)
                    engine_.log().error("Rigidbody on \"" + b.object->path() + "\": drag " +
                                        std::to_string(d) + " and angular drag " +
                                        std::to_string(a) +
                                        " must be numbers >= 0; a bad one is taken as 0");
                b.drag_reported = true;
            }
            // Each value is tested by itself, so a bad drag does not switch off a good angular
            // drag. NaN and negative values fail the first test, infinity the second.
            if (d > 0 && std::isfinite(d))
                b.body->setLinearVelocity(b.body->getLinearVelocity() / btScalar(1 + d * dt));
            if (a > 0 && std::isfinite(a))
                b.body->setAngularVelocity(b.body->getAngularVelocity() / btScalar(1 + a * dt));
        }
        // Done before the step so that overlaps are found at the body's present pose, and again
        // after it so that triggers do not lag a step behind.
        w.place_body_triggers(b);
        for (VehicleRec* v : b.vehicles) v->before_step(dt);
    }
    // Merged scenery is not followed here; when such an object moves, its shape stays until
    // refresh().
    for (ColliderRec* r : w.standalone) w.follow_standalone(*r);

    // With 0 substeps allowed Bullet does one step of exactly dt and neither saves up time nor
    // interpolates, which suits an engine that already calls in fixed steps.
    w.world->stepSimulation(btScalar(dt), 0, btScalar(dt));
    ++w.steps;
    w.time = engine_.time();

    for (BodyRec* b : w.live_bodies) {
        w.write_back(*b);
        w.place_body_triggers(*b);
        for (VehicleRec* v : b->vehicles) v->after_step();
    }
    // Contacts come last: callbacks may add, remove or move bodies, and by now the live bodies
    // have their new poses and the loops over the lists are done.
    std::vector<PendingContact> events;
    w.collect(events);
    w.deliver(events);
}

// --- 4. Contacts ------------------------------------------------------------------------------

Side PhysicsWorld::Impl::side_of(const btCollisionObject* o, int child) const {
    Side s;
    switch (o->getUserIndex()) {
        case kBodyObject: {
            const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            // Bit 32 separates bodies from lone colliders. Body 3 has the key 4294967299 and
            // collider 7 the key 7, so the collider comes first when collect() orders the pair.
            s.key = (std::uint64_t(1) << 32) | b->id;
            s.recipient = b->object;
            s.seen = b->object;
            // This stands when the child is not a collider, as with the placeholder. As the
            // largest possible id it gives way to a real collider in collect().
            s.seen_id = UINT32_MAX;
            if (child >= 0 && child < static_cast<int>(b->children.size())) {
                s.seen = b->children[child]->object;
                s.seen_id = b->children[child]->id;
            }
            break;
        }
        case kColliderObject: {
            const auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
            // A trigger on a body speaks for that body. Sharing the body's key keeps it from
            // pairing with the body's own shape, and callbacks go to the body's object while
            // `seen` still names the trigger's object.
            if (r->body) {
                s.key = (std::uint64_t(1) << 32) | r->body->id;
                s.recipient = r->body->object;
            } else {
                s.key = r->id;
                s.recipient = r->object;
            }
            s.seen = r->object;
            s.seen_id = r->id;
            break;
        }
        case kStaticMerged:
            // The list that place() and unplace() keep in step with the compound turns the child
            // index into its collider.
            if (child >= 0 && child < static_cast<int>(static_children.size())) {
                const ColliderRec* r = static_children[child];
                s.key = r->id;
                s.recipient = r->object;
                s.seen = r->object;
                s.seen_id = r->id;
            }
            break;
        default:
            break;
    }
    return s;
}

void PhysicsWorld::Impl::collect(std::vector<PendingContact>& out) {
    // Keyed by pair, so many contact points between two bodies give one event, and events come out
    // in an order that does not depend on Bullet's manifold list.
    std::map<PairKey, PendingContact> now;
    const int n = dispatcher->getNumManifolds();
    for (int m = 0; m < n; ++m) {
        btPersistentManifold* man = dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        for (int p = 0; p < man->getNumContacts(); ++p) {
            const btManifoldPoint& pt = man->getContactPoint(p);
            // Manifolds also hold points of shapes that are merely close. A gap of up to 1 cm
            // counts as touching.
            if (pt.getDistance() > 0.01f) continue;
            Side a = side_of(o0, pt.m_index0), b = side_of(o1, pt.m_index1);
            if (!a.recipient || !b.recipient || a.key == b.key) continue;
            // The difference between the velocities of the two surfaces at the contact point, spin
            // included. Only its part along the normal becomes the speed, so sliding along a wall
            // adds nothing.
            const btVector3 rel =
                btRigidBody::upcast(o0)->getVelocityInLocalPoint(
                    pt.getPositionWorldOnA() - o0->getWorldTransform().getOrigin()) -
                btRigidBody::upcast(o1)->getVelocityInLocalPoint(
                    pt.getPositionWorldOnB() - o1->getWorldTransform().getOrigin());
            PendingContact c;
            c.normal = fb_vec(pt.m_normalWorldOnB);  // from b towards a
            c.point = fb_vec(pt.getPositionWorldOnB());
            c.speed = trigger ? 0.0f : std::abs(float(rel.dot(pt.m_normalWorldOnB)));
            // Bullet may hand over the two objects in either order. Sorting by key gives the same
            // pair each time, and the normal is flipped so that it still points from b towards a.
            if (a.key > b.key) {
                std::swap(a, b);
                c.normal = -c.normal;
            }
            // The trigger flag is part of the key, so touching another body's trigger and its
            // solid shape counts as two separate pairs.
            c.key = PairKey{a.key, b.key, trigger};
            c.a = a;
            c.b = b;
            // Point, normal and speed stay those of the first contact point seen for the pair.
            auto [it, added] = now.emplace(c.key, c);
            if (!added) {  // the pair's lowest colliders stand for it, whatever the point order
                if (c.a.seen_id < it->second.a.seen_id) it->second.a = c.a;
                if (c.b.seen_id < it->second.b.seen_id) it->second.b = c.b;
            }
        }
    }
    std::set<PairKey> next;
    for (auto& [key, c] : now) {
        next.insert(key);
        if (!touching.count(key)) out.push_back(c);  // began this step (map order is stable)
    }
    // The whole set is replaced. A pair missing from this step has ended, so a bouncing ball is
    // reported again when it next touches the ground.
    touching = std::move(next);
}

namespace {
bool can_receive(const Weak<GameObject>& o) {
    GameObject* g = o.get();
    return g && g->active_in_hierarchy() && !g->destroy_pending();
}

void tell(Engine& engine, const Weak<GameObject>& recipient, const Contact& contact, bool trigger) {
    GameObject* g = recipient.get();
    if (!can_receive(recipient)) return;
    // By index and handle: a callback may add or remove components, or end the object.
    const std::size_t n = g->components().size();
    // The count is fixed at the start, so components appended by a callback do not get this
    // contact. The checks end the loop once the object is gone, inactive or has fewer components
    // than i.
    for (std::size_t i = 0; i < n; ++i) {
        if (!can_receive(recipient) || i >= g->components().size()) return;
        auto* behaviour = dynamic_cast<Behaviour*>(g->components()[i].get());
        if (!behaviour || !behaviour->is_active_and_enabled()) continue;
        engine.run_step(*behaviour, trigger ? "on trigger enter" : "on collision enter", [&] {
            if (trigger)
                behaviour->on_trigger_enter(contact);
            else
                behaviour->on_collision_enter(contact);
        });
    }
}
}  // namespace

void PhysicsWorld::Impl::deliver(const std::vector<PendingContact>& events) {
    if (events.empty()) return;
    // Handles first: callbacks may destroy objects of later events.
    struct Ready {
        const PendingContact* c;
        Weak<GameObject> ra, rb, sa, sb;
        std::string tag_a, tag_b;
    };
    std::vector<Ready> ready;
    ready.reserve(events.size());
    // Tags are copied too, so they remain those of the start of delivery even if a callback
    // changes a tag or destroys the object.
    for (const auto& e : events)
        ready.push_back({&e, e.a.recipient, e.b.recipient, e.a.seen, e.b.seen, e.a.seen->tag(),
                         e.b.seen->tag()});
    Engine& engine = owner.engine();
    for (const Ready& r : ready) {
        const PendingContact& e = *r.c;
        // A side that an earlier callback ended is not entered or touched any more.
        if (!can_receive(r.ra) || !can_receive(r.rb) || !r.sa || !r.sb) continue;
        ContactRecord rec;
        rec.serial = next_serial++;
        rec.time = time;
        rec.trigger = e.key.trigger;
        rec.a = r.sa->path();
        rec.a_tag = r.tag_a;
        rec.b = r.sb->path();
        rec.b_tag = r.tag_b;
        // Logged before the callbacks run, so a callback that asks contacts_since() can find its
        // own contact.
        log.push_back(std::move(rec));
        if (log.size() > kKeptContacts) log.pop_front();

        // Each side is told about the other, with the normal pointing towards the side being told.
        Contact to_a{r.sb, r.tag_b, e.point, e.normal, e.speed};
        Contact to_b{r.sa, r.tag_a, e.point, -e.normal, e.speed};
        tell(engine, r.ra, to_a, e.key.trigger);
        // The first callback may have ended this side; tell() checks it again before calling
        // anything.
        tell(engine, r.rb, to_b, e.key.trigger);
    }
}

std::vector<ContactRecord> PhysicsWorld::contacts_since(std::uint64_t since) const {
    std::vector<ContactRecord> out;
    // The bound is inclusive: a caller keeps the value of next_contact_serial() and passes it
    // later to get the contacts logged since. Records already pushed out of the log are not
    // returned.
    for (const auto& r : impl_->log)
        if (r.serial >= since) out.push_back(r);
    return out;
}

std::uint64_t PhysicsWorld::next_contact_serial() const {
    return impl_->next_serial;
}

// --- 5. Queries -------------------------------------------------------------------------------

namespace {
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(btVector3 from, btVector3 to, const RayFilter& f)
        : from_(from), to_(to), filter(f) {
        // Bullet's default ray test against a box (a subsimplex cast) loses its precision on
        // boxes hundreds of metres wide, such as a town's floor: short wheel rays then miss it.
        // The GJK cast keeps it.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    btVector3 from_, to_;
    RayFilter filter;
    const btCollisionObject* hit = nullptr;
    int child = -1;
    btVector3 normal, point;

    // A body's solid shapes and triggers count as the body's object, so ignoring it also leaves
    // out colliders on child objects. Merged scenery has no single owner and gives null, so
    // RayFilter::ignore applies to bodies and to colliders with their own Bullet object.
    static const GameObject* owner_of(const btCollisionObject* o) {
        if (o->getUserIndex() == kBodyObject)
            return static_cast<const BodyRec*>(o->getUserPointer())->object;
        if (o->getUserIndex() == kColliderObject) {
            const auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
            return r->body ? r->body->object : r->object;
        }
        return nullptr;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.hit_triggers && !o->hasContactResponse()) return false;
        if (filter.ignore && owner_of(o) == filter.ignore) return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        // Bullet passes over anything farther than m_closestHitFraction, so storing the fraction
        // and returning it leaves the nearest hit at the end.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = r.m_collisionObject;
        // For a compound this index is the child number that side_of() expects. For a lone mesh it
        // is a triangle, which side_of() does not use. Without shape info there is no child, hence
        // -1.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        normal = normal_in_world ? r.m_hitNormalLocal
                                 : hit->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point.setInterpolate3(from_, to_, r.m_hitFraction);
        return r.m_hitFraction;
    }
};
}  // namespace

bool PhysicsWorld::Impl::ray(const btVector3& from, const btVector3& to, const RayFilter& filter,
                             RayResult& out) const {
    RayCallback cb(from, to, filter);
    world->rayTest(from, to, cb);
    if (!cb.hit) return false;
    out.object = cb.hit;
    out.child = cb.child;
    out.point = cb.point;
    // A zero normal cannot be normalized, so straight up stands in for it.
    out.normal = cb.normal.fuzzyZero() ? btVector3(0, 1, 0) : cb.normal.normalized();
    out.fraction = cb.m_closestHitFraction;
    return true;
}

std::optional<RayHit> PhysicsWorld::raycast(Vec3 from, Vec3 to, const RayFilter& filter) {
    // Lets the ray hit colliders that were enabled since the last step.
    impl_->flush();
    // A ray without length has no direction; the negated test also turns away NaN.
    if (!(glm::length(to - from) > 0)) return std::nullopt;
    RayResult r;
    if (!impl_->ray(bt(from), bt(to), filter, r)) return std::nullopt;
    const Side s = impl_->side_of(r.object, r.child);
    RayHit hit;
    // The object of the collider that was hit, which can be a child of the body's object.
    hit.object = s.seen;
    hit.point = fb_vec(r.point);
    hit.normal = fb_vec(r.normal);
    hit.distance = glm::length(hit.point - from);
    return hit;
}

bool PhysicsWorld::body_in_world(const Rigidbody& rb) const {
    auto it = impl_->bodies.find(&rb);
    return it != impl_->bodies.end() && it->second->in_world;
}

bool PhysicsWorld::collider_in_world(const Collider& c) const {
    auto it = impl_->colliders.find(&c);
    return it != impl_->colliders.end() && it->second->place != ColliderRec::Place::Pending;
}

int PhysicsWorld::placed_count(const Rigidbody& rb) const {
    auto it = impl_->bodies.find(&rb);
    return it == impl_->bodies.end() ? 0 : it->second->placed;
}

Vec3 PhysicsWorld::body_velocity(const Rigidbody& rb) const {
    auto it = impl_->bodies.find(&rb);
    if (it == impl_->bodies.end() || !it->second->in_world) return {0, 0, 0};
    const BodyRec& b = *it->second;
    // Placed since the last step: it is at rest there already, though the step has not run.
    if (!b.kinematic && moved(b.object->transform().position(), b.object->transform().rotation(),
                              b.last_position, b.last_rotation))
        return {0, 0, 0};
    return fb_vec(b.body->getLinearVelocity());
}

void PhysicsWorld::set_body_velocity(Rigidbody& rb, Vec3 v) {
    // A body enabled this frame has to enter the world before it can take a velocity.
    impl_->flush();
    BodyRec& b = impl_->body_of(rb);
    if (!b.in_world || b.kinematic) return;
    // Left for the next step, that pose would count as a placement and reset the velocity given
    // here to zero.
    impl_->follow_object(b);  // a pose set just before counts first
    b.body->setLinearVelocity(bt(v));
    b.body->activate(true);
}

Vec3 PhysicsWorld::body_angular_velocity(const Rigidbody& rb) const {
    auto it = impl_->bodies.find(&rb);
    if (it == impl_->bodies.end() || !it->second->in_world) return {0, 0, 0};
    return fb_vec(it->second->body->getAngularVelocity());
}

void PhysicsWorld::set_body_angular_velocity(Rigidbody& rb, Vec3 w) {
    impl_->flush();
    BodyRec& b = impl_->body_of(rb);
    if (!b.in_world || b.kinematic) return;
    b.body->setAngularVelocity(bt(w));
    b.body->activate(true);
}

void PhysicsWorld::add_body_force(Rigidbody& rb, Vec3 f, bool impulse) {
    impl_->flush();
    BodyRec& b = impl_->body_of(rb);
    if (!b.in_world || b.kinematic) return;
    // An impulse changes the velocity at once by f / mass, while a force acts over the next step
    // and adds f / mass * dt. With mass 2 and f = 10 that is 5 m/s against 0.1 m/s at dt 0.02.
    if (impulse)
        b.body->applyCentralImpulse(bt(f));
    else
        b.body->applyCentralForce(bt(f));
    b.body->activate(true);
}

WorldStats PhysicsWorld::stats() const {
    WorldStats s;
    s.bodies = static_cast<int>(impl_->live_bodies.size());
    s.static_shapes = static_cast<int>(impl_->static_children.size());
    // Counts Bullet objects, not shapes: the merged compound is one object however many colliders
    // it holds.
    s.static_objects =
        static_cast<int>(impl_->standalone.size()) + (impl_->static_in_world ? 1 : 0);
    s.collision_objects = impl_->world->getNumCollisionObjects();
    s.steps = impl_->steps;
    return s;
}

}  // namespace fb::physics
