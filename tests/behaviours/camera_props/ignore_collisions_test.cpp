// IgnoreCollisions and the orbit camera's frozen rotation, on the real physics world.
#include <gtest/gtest.h>

#include "behaviours/bike_rotation_script.h"
#include "behaviours/ignore_collisions.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "tests/menus/game_test_support.h"

namespace fb {
namespace {

using physics::BoxCollider;
using physics::PhysicsWorld;
using physics::Rigidbody;
using physics::SphereCollider;

// Sets up a floor, a distant wall and a ball with a body but no collider. Tests that need the ball
// to touch things add the sphere themselves, before the physics runs, and then look at the pairs
// the world ignores or at where the ball ends up.
class IgnoreCollisionsTest : public testing::GameTest {
  protected:
    IgnoreCollisionsTest() {
        floor = &root("Floor");
        // The box is 1 high and centred at -0.5, so its top surface lies at y = 0.
        floor->transform().set_position({0, -0.5f, 0});
        floor_box = floor->add_component<BoxCollider>();
        floor_box->size = {50, 1, 50};
        wall = &root("Wall");
        wall->transform().set_position({20, 0, 0});
        wall_box = wall->add_component<BoxCollider>();
        ball = &root("Ball");
        ball->transform().set_position({0, 2, 0});
        ball->add_component<Rigidbody>();
    }
    void run(double seconds) {
        // Fifty steps of 0.02 s make a second. Adding 0.5 rounds to the nearest step, so a product
        // that falls just under a whole number does not lose one: 0.1 s gives 5 steps.
        for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5); ++i) engine.step(0.02);
    }
    PhysicsWorld& world() { return PhysicsWorld::of(engine); }

    GameObject *floor = nullptr, *wall = nullptr, *ball = nullptr;
    BoxCollider *floor_box = nullptr, *wall_box = nullptr;
};

TEST_F(IgnoreCollisionsTest, TheListedCollidersNoLongerTouchTheObjectsCollider) {
    auto& shape = *ball->add_component<SphereCollider>();
    attach<IgnoreCollisions>(*ball, [&](IgnoreCollisions& ic) {
        ic.ignoreCollisionWith = {Ref<physics::Collider>(wall_box),
                                  Ref<physics::Collider>(floor_box)};
    });
    run(2.0);
    EXPECT_TRUE(world().ignores(shape, *floor_box));
    // Asks for the pair in the opposite order, since ignoring must hold both ways round.
    EXPECT_TRUE(world().ignores(*wall_box, shape));
    EXPECT_LT(ball->transform().position().y, -5.0f);  // fell through the floor
}

TEST_F(IgnoreCollisionsTest, AnEmptyListOrAnObjectWithoutAColliderChangesNothing) {
    // The wall has a collider but nothing listed, while the bare object below has a list but no
    // collider of its own.
    attach<IgnoreCollisions>(*wall);  // empty list
    GameObject& bare = root("Bare");
    attach<IgnoreCollisions>(bare, [&](IgnoreCollisions& ic) {
        ic.ignoreCollisionWith = {Ref<physics::Collider>(floor_box)};
    });
    auto& shape = *ball->add_component<SphereCollider>();
    run(2.0);
    EXPECT_FALSE(world().ignores(shape, *floor_box));
    EXPECT_FALSE(world().ignores(*wall_box, *floor_box));
    // The floor's top is at 0, so a resting centre at 0.5 is the sphere's radius.
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);  // rests on the floor
    EXPECT_EQ(engine.log().count_errors(), 0u);
}

TEST_F(IgnoreCollisionsTest, AMissingEntryIsReportedAndTheEarlierOnesStaySet) {
    auto& shape = *ball->add_component<SphereCollider>();
    attach<IgnoreCollisions>(*ball, [&](IgnoreCollisions& ic) {
        // The entries are handled in order: the floor is set, the empty entry raises the error,
        // and the wall after it is never reached.
        ic.ignoreCollisionWith = {Ref<physics::Collider>(floor_box), Ref<physics::Collider>(),
                                  Ref<physics::Collider>(wall_box)};
    });
    run(0.1);
    EXPECT_TRUE(world().ignores(shape, *floor_box));
    EXPECT_FALSE(world().ignores(shape, *wall_box));
    // Five steps have run, so a single error also shows that the report is not repeated on each
    // step.
    EXPECT_EQ(engine.log().count_errors(), 1u);
    EXPECT_TRUE(engine.log().contains("IgnoreCollisions on \"Ball\" (start)"));
}

TEST_F(IgnoreCollisionsTest, TheOrbitCameraFreezesTheRotationOfItsOwnBody) {
    GameObject& cam = root("Camera");
    auto& body = *cam.add_component<Rigidbody>();
    // The target has a Rigidbody too, so freezing the wrong body would show up in the last check.
    attach<BikeRotationScript>(cam, [&](BikeRotationScript& b) { b.target = ball; });
    engine.step(0.02);
    EXPECT_TRUE(body.freezeRotationX);
    EXPECT_TRUE(body.freezeRotationY);
    EXPECT_TRUE(body.freezeRotationZ);
    EXPECT_FALSE(ball->get_component<Rigidbody>()->freezeRotationX);  // only its own
}

}  // namespace
}  // namespace fb
