// Test doubles for the physics tests: a fixture with its own engine, helpers that build bodies,
// colliders and triggers in code, and a behaviour that writes each contact it is told about
// into a shared journal and runs a hook the test sets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace fb::physics::test {

/// Writes "<own name> trigger|collision <other name> <other tag>" for every callback.
class Recorder : public Behaviour {
  public:
    std::vector<std::string>* journal = nullptr;
    std::function<void(Recorder&, const Contact&)> hook;
    void on_trigger_enter(const Contact& c) override { note("trigger", c); }
    void on_collision_enter(const Contact& c) override { note("collision", c); }
    static void describe(ClassBuilder<Recorder>&) {}

  private:
    void note(const char* kind, const Contact& c);
};

class PhysicsTest : public ::testing::Test {
  protected:
    PhysicsTest();

    PhysicsWorld& world() { return PhysicsWorld::of(engine); }
    /// Runs frames of 1/50 s (one fixed step each) for `seconds` of game time.
    void run(double seconds);
    void frames(int n, double dt = 0.02);

    GameObject& object(const std::string& name, Vec3 position, GameObject* parent = nullptr);
    BoxCollider& box(GameObject& o, Vec3 size, bool trigger = false);
    SphereCollider& sphere(GameObject& o, float radius, bool trigger = false);
    Rigidbody& body(GameObject& o, float mass = 1);
    /// A static floor: a 200 × 1 × 200 box whose top is at y = 0.
    GameObject& floor();
    Recorder& recorder(GameObject& o);
    std::vector<std::string> errors() const;

    Engine engine;
    std::vector<std::string> journal;
};

}  // namespace fb::physics::test
