// The wheeled body: a four-wheeled chassis stands on its wheels, drives forward under engine
// force, turns right under positive steering, brakes, and its rays look past triggers and its
// own body; it follows its body out of the world and back.
#include <gmock/gmock.h>

#include <cmath>

#include "platform/physics/wheeled_body.h"
#include "tests/platform/physics/physics_test_support.h"

namespace fb::physics::test {
namespace {

class WheeledBodyTest : public PhysicsTest {
  protected:
    /// A 2 t chassis, 2 × 1 × 4 m, wheels at its corners, nose towards +Z.
    WheeledBody& car(Vec3 at = {0, 1.2f, 0}) {
        GameObject& o = object("Car", at);
        chassis = &body(o, 2000);
        box(o, {2, 1, 4});
        wheels = std::make_unique<WheeledBody>(*chassis);
        for (int i = 0; i < 4; ++i) {
            WheelSettings w;
            w.connection = {i % 2 == 0 ? -0.9f : 0.9f, -0.3f, i < 2 ? 1.5f : -1.5f};
            w.radius = 0.4f;
            w.steered = i < 2;
            wheels->add_wheel(w);
        }
        return *wheels;
    }
    void drive(float force) {
        for (std::size_t i = 0; i < 4; ++i) wheels->set_engine_force(i, force);
    }

    Rigidbody* chassis = nullptr;
    std::unique_ptr<WheeledBody> wheels;
};

TEST_F(WheeledBodyTest, StandsOnItsWheelsAboveTheFloor) {
    floor();
    WheeledBody& w = car();
    run(2.0);
    EXPECT_EQ(w.wheels_on_ground(), 4u);
    const float y = chassis->game_object().transform().position().y;
    EXPECT_GT(y, 0.6f);  // held up by the suspension: the box's bottom never touches
    EXPECT_LT(y, 1.3f);
    EXPECT_NEAR(w.forward_speed(), 0.0f, 0.05f);
    EXPECT_NEAR(w.wheel(0).position.y, 0.4f, 0.05f);  // wheel centres one radius up
}

TEST_F(WheeledBodyTest, EngineForceDrivesForwardAndBackwardAndBrakesStopIt) {
    floor();
    WheeledBody& w = car();
    run(1.0);
    drive(1500);  // 3 m/s² on 2 t
    run(3.0);
    const Vec3 p = chassis->game_object().transform().position();
    EXPECT_GT(p.z, 5.0f);
    EXPECT_NEAR(p.x, 0.0f, 0.2f);
    EXPECT_GT(w.forward_speed(), 3.0f);
    drive(0);
    for (std::size_t i = 0; i < 4; ++i) w.set_brake(i, 3000);  // 6 m/s² on 2 t
    run(3.0);
    EXPECT_NEAR(w.forward_speed(), 0.0f, 0.1f);
    EXPECT_EQ(w.wheels_on_ground(), 4u);
    for (std::size_t i = 0; i < 4; ++i) w.set_brake(i, 0);
    drive(-1500);
    run(2.0);
    EXPECT_LT(w.forward_speed(), -1.0f);
}

TEST_F(WheeledBodyTest, PositiveSteeringTurnsRight) {
    floor();
    WheeledBody& w = car();
    run(1.0);
    w.set_steering(0, 0.4f);
    w.set_steering(1, 0.4f);
    drive(3000);
    run(3.0);
    const Transform& t = chassis->game_object().transform();
    EXPECT_GT(t.position().x, 1.0f);                    // +X is the right of a +Z heading
    EXPECT_GT((t.rotation() * Vec3(0, 0, 1)).x, 0.3f);  // and it now heads to the right
    EXPECT_NEAR(w.wheel(0).steering, 0.4f, 1e-6f);
}

TEST_F(WheeledBodyTest, WheelRaysLookPastTriggersAndTheVehicleItself) {
    floor();
    GameObject& zone = object("Zone", {0, 0.4f, 0});
    box(zone, {10, 0.8f, 10}, true);  // a zone as high as the wheels
    WheeledBody& w = car();
    // The chassis's own box wraps the wheel's suspension top; a sensor on the car too.
    box(object("Sensor", {0, 0.4f, 0}, &chassis->game_object()), {3, 1.5f, 5}, true);
    run(2.0);
    EXPECT_EQ(w.wheels_on_ground(), 4u);
    EXPECT_NEAR(w.wheel(0).contact_point.y, 0.0f, 0.02f);  // on the floor, not on the zone
}

TEST_F(WheeledBodyTest, AHeldVehicleStaysPutWithFiniteWheelsAndDrivesOnOnceReleased) {
    floor();
    WheeledBody& w = car();
    run(1.0);
    drive(1500);
    run(1.0);
    chassis->isKinematic = true;  // the fuel stop
    frames(1);
    const Vec3 held = chassis->game_object().transform().position();
    run(2.0);
    EXPECT_EQ(chassis->game_object().transform().position(), held);
    for (std::size_t i = 0; i < w.wheel_count(); ++i) {
        const WheelState s = w.wheel(i);
        EXPECT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.spin) &&
                    std::isfinite(s.suspension_length));
    }
    chassis->isKinematic = false;
    drive(0);
    frames(1);
    EXPECT_NEAR(w.forward_speed(), 0.0f, 0.05f);  // released at rest
    drive(1500);
    run(2.0);
    EXPECT_GT(w.forward_speed(), 2.0f);
    EXPECT_EQ(w.wheels_on_ground(), 4u);
}

TEST_F(WheeledBodyTest, FollowsItsBodyOutOfTheWorldAndBackAndOutlivesIt) {
    floor();
    WheeledBody& w = car();
    run(1.0);
    chassis->game_object().set_active(false);
    EXPECT_EQ(w.wheels_on_ground(), 0u);
    EXPECT_EQ(w.forward_speed(), 0.0f);
    chassis->game_object().set_active(true);
    run(1.0);
    EXPECT_EQ(w.wheels_on_ground(), 4u);
    engine.destroy(chassis->game_object());
    frames(1);
    EXPECT_FALSE(w.attached());
    EXPECT_EQ(w.wheels_on_ground(), 0u);
    w.set_engine_force(0, 100);  // harmless once the chassis is gone
    EXPECT_THROW(w.set_engine_force(4, 100), std::out_of_range);
}

// A floor a kilometre wide is one box: the wheel rays, a metre long, still find it where they
// should (a plain ray test of a box that size loses a tenth of a metre).
TEST_F(WheeledBodyTest, StandsOnAFloorAKilometreWide) {
    for (const float across : {200.0f, 1000.0f}) {
        SCOPED_TRACE(across);
        GameObject& floor =
            object("Floor" + std::to_string(static_cast<int>(across)), {across / 4, -0.5f, 0});
        box(floor, {across, 1, across});
        WheeledBody& w = car({0, 1.2f, 0});
        run(2.0);
        EXPECT_EQ(w.wheels_on_ground(), 4u);
        EXPECT_NEAR(w.wheel(0).position.y, 0.4f, 0.05f) << "wheel centres one radius up";
        wheels.reset();
        engine.destroy(chassis->game_object());
        engine.destroy(floor);
        run(0.1);
    }
}

}  // namespace
}  // namespace fb::physics::test
