/*
 * Builds physics scenes in code and records what the bodies in them are told. The helpers add
 * components to objects of the fixture's engine and hand back references, so a test can still
 * change fields before the next step builds the shapes. Recorders made through the fixture share
 * its journal, which therefore shows the order of callbacks across objects.
 */
#include "tests/platform/physics/physics_test_support.h"

#include "platform/core/object.h"
#include "platform/physics/register.h"

namespace fb::physics::test {

void Recorder::note(const char* kind, const Contact& c) {
    const GameObject* other = c.other_object();
    if (journal)
        journal->push_back(game_object().name() + " " + kind + " " +
                           (other ? other->name() : std::string("<gone>")) + " " + c.other_tag);
    // The hook runs after the line is written, so a contact is on record even if the hook hides or
    // destroys one of the objects.
    if (hook) hook(*this, c);
}

PhysicsTest::PhysicsTest() {
    register_physics_classes();
    ClassRegistry::global().add<Recorder>("PhysicsTestRecorder");
}

void PhysicsTest::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine.step(dt);
}

void PhysicsTest::run(double seconds) {
    // Adding 0.5 before the cut rounds to the nearest frame, so 0.2 s gives 10 frames even if the
    // division falls just short.
    frames(static_cast<int>(seconds / 0.02 + 0.5));
}

GameObject& PhysicsTest::object(const std::string& name, Vec3 position, GameObject* parent) {
    GameObject* o = nullptr;
    if (parent) {
        o = &parent->add_child(engine.make_detached(name));
    } else {
        o = &engine.create_object(name);
    }
    // Set after parenting, so the position is in world space for children too.
    o->transform().set_position(position);
    return *o;
}

BoxCollider& PhysicsTest::box(GameObject& o, Vec3 size, bool trigger) {
    // Fields set right after adding count: the shape is built when the world next steps.
    auto& c = *o.add_component<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return c;
}

SphereCollider& PhysicsTest::sphere(GameObject& o, float radius, bool trigger) {
    auto& c = *o.add_component<SphereCollider>();
    c.radius = radius;
    c.isTrigger = trigger;
    return c;
}

Rigidbody& PhysicsTest::body(GameObject& o, float mass) {
    auto& b = *o.add_component<Rigidbody>();
    b.mass = mass;
    return b;
}

GameObject& PhysicsTest::floor() {
    GameObject& f = object("Floor", {0, -0.5f, 0});
    box(f, {200, 1, 200});
    return f;
}

Recorder& PhysicsTest::recorder(GameObject& o) {
    auto& r = *o.add_component<Recorder>();
    r.journal = &journal;
    return r;
}

std::vector<std::string> PhysicsTest::errors() const {
    std::vector<std::string> out;
    for (const auto& e : engine.log().entries())
        if (e.level == Log::Level::Error) out.push_back(e.text);
    return out;
}

}  // namespace fb::physics::test
