// The physics rules the game relies on: drag as the game's engine has it, time scale 0, one
// trigger entry per body, callbacks after the step to objects still active, ignored pairs,
// kinematic freeze and release at rest, placing bodies, bodies leaving the world with their
// objects, and static scenery merged into one object.
#include <gmock/gmock.h>

#include <cmath>

#include "tests/platform/physics/physics_test_support.h"

namespace fb::physics::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// --- Drag ------------------------------------------------------------------------------------

struct DragCase {
    const char* name;
    float drag;
};

// Runs the same drive with drags from none to one far beyond what the game would use.
class Drag : public PhysicsTest, public ::testing::WithParamInterface<DragCase> {};

// Each fixed step divides the speed by 1 + drag × 0.02. With drag 5 that is 1.1 per step, and 10 /
// 1.1^50 leaves about 0.085 m/s after one second; with drag 0.01 about 9.90 m/s is left.
TEST_P(Drag, SlowsTenMetresPerSecondAsOneOverOnePlusDragTimesTheStep) {
    GameObject& o = object("Bus", {0, 10, 0});
    Rigidbody& rb = body(o);
    // Without gravity, and with nothing to touch, drag is the only thing that changes the speed.
    rb.useGravity = false;
    rb.drag = GetParam().drag;
    sphere(o, 0.5f);
    // One frame puts the body into the world before it is given a speed.
    frames(1);  // in the world
    rb.set_velocity({10, 0, 0});
    run(1.0);  // 50 fixed steps of 0.02 s
    const double expected = 10.0 / std::pow(1.0 + GetParam().drag * 0.02, 50);
    // The tolerance is relative, plus a small fixed part for the largest drag, where the expected
    // speed is practically 0 and a relative tolerance alone would vanish with it.
    EXPECT_NEAR(rb.velocity().x, expected, expected * 1e-3 + 1e-6);
    EXPECT_GE(rb.velocity().x, 0.0f);  // slowed, never reversed, however large the drag
}

INSTANTIATE_TEST_SUITE_P(Cases, Drag,
                         ::testing::Values(DragCase{"None", 0}, DragCase{"FreeDriving", 0.01f},
                                           DragCase{"Gate", 5}, DragCase{"GateHit", 10},
                                           DragCase{"Huge", 1000}),
                         [](const auto& i) { return std::string(i.param.name); });

// Put into the formula, drag -2 would divide the speed by 0.96 in each step and so speed the body
// up. It has to count as 0 instead, with a single error although the body goes through 51 steps.
TEST_F(PhysicsTest, ANegativeOrEndlessDragIsReportedOnceAndTakenAsNone) {
    GameObject& o = object("Bus", {0, 10, 0});
    Rigidbody& rb = body(o);
    rb.useGravity = false;
    rb.drag = -2;
    sphere(o, 0.5f);
    frames(1);
    rb.set_velocity({10, 0, 0});
    run(1.0);
    EXPECT_NEAR(rb.velocity().x, 10.0f, 1e-4f);
    EXPECT_THAT(errors(), ElementsAre(HasSubstr("Rigidbody on \"Bus\": drag -2")));
}

// After 10 steps drag 5 leaves 10 / 1.1^10, about 3.86 m/s, and drag 10 leaves 10 / 1.2^10, about
// 1.61 m/s. The ratio of about 2.4 is well above the 1.5 asked for.
TEST_F(PhysicsTest, DragFiveAndTenAreDifferentBrakes) {
    float left[2];
    for (int i = 0; i < 2; ++i) {
        // The two bodies are 10 m apart along x, and the first goes less than 2 m while the second
        // is tested, so they do not meet.
        GameObject& o = object("Bus" + std::to_string(i), {i * 10.0f, 10, 0});
        Rigidbody& rb = body(o);
        rb.useGravity = false;
        rb.drag = i == 0 ? 5.0f : 10.0f;
        sphere(o, 0.5f);
        frames(1);
        rb.set_velocity({10, 0, 0});
        run(0.2);
        left[i] = rb.velocity().x;
    }
    EXPECT_GT(left[0], left[1] * 1.5f);
}

// --- Time scale --------------------------------------------------------------------------------

TEST_F(PhysicsTest, TimeScaleZeroFreezesTheWorldAndOneResumesIt) {
    floor();
    GameObject& o = object("Ball", {0, 5, 0});
    Rigidbody& rb = body(o);
    sphere(o, 0.5f);
    run(0.2);
    const Vec3 before = o.transform().position();
    // The step counter shows that the world was not stepped at all, which an unchanged position
    // alone would not prove.
    const auto steps = world().stats().steps;
    engine.set_time_scale(0);
    run(2.0);
    EXPECT_EQ(world().stats().steps, steps);
    // Compared exactly: with no step run, not even a rounding difference is allowed.
    EXPECT_EQ(o.transform().position(), before);
    engine.set_time_scale(1);
    run(0.2);
    EXPECT_LT(o.transform().position().y, before.y);
    EXPECT_LT(rb.velocity().y, 0.0f);
}

// The expected steps are the game time that passes in one real second divided by 0.02 s, so scale
// 0.5 gives 0.5 / 0.02 = 25.
struct ScaleCase {
    const char* name;
    float scale;
    int steps_per_real_second;
};

class TimeScale : public PhysicsTest, public ::testing::WithParamInterface<ScaleCase> {};

// Scaling time changes how many fixed steps run, not how long each one is. The distance and the
// falling speed must therefore both match the number of steps counted.
TEST_P(TimeScale, StepsTheWorldInGameTimeOnly) {
    GameObject& o = object("Ball", {0, 100, 0});
    Rigidbody& rb = body(o);
    sphere(o, 0.5f);
    frames(1);
    // This also clears the falling speed gained in the first frame, so the check on velocity.y
    // below counts from 0.
    rb.set_velocity({5, 0, 0});
    engine.set_time_scale(GetParam().scale);
    const auto steps = world().stats().steps;
    // Frames of 1/60 s do not line up with steps of 1/50 s, so the engine has to carry the
    // remainder over from frame to frame to reach the exact count.
    for (int i = 0; i < 60; ++i) engine.step(1.0 / 60);  // one second of real time
    const int ran = static_cast<int>(world().stats().steps - steps);
    EXPECT_EQ(ran, GetParam().steps_per_real_second);
    // At normal speed 50 steps at 5 m/s make 5 m, and at double speed 100 steps make 10 m.
    EXPECT_NEAR(o.transform().position().x, 5 * 0.02f * ran, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f * ran, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeScale,
                         ::testing::Values(ScaleCase{"Paused", 0, 0}, ScaleCase{"Half", 0.5f, 25},
                                           ScaleCase{"Normal", 1, 50}, ScaleCase{"Double", 2, 100}),
                         [](const auto& i) { return std::string(i.param.name); });

// The centre drops 2.5 m, which takes about 0.7 s, and the rest of the 3 s is for settling. At
// rest the centre is one radius, 0.5 m, above the floor.
TEST_F(PhysicsTest, ABallFallsOntoTheFloorAndRestsThere) {
    floor();
    GameObject& o = object("Ball", {0, 3, 0});
    Rigidbody& rb = body(o);
    sphere(o, 0.5f);
    run(3.0);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
}

// --- Triggers and contacts -----------------------------------------------------------------------

struct EntryCase {
    const char* name;
    int colliders;  // colliders of the entering body (children of its object)
    double seconds_inside;
    bool leaves_and_returns;
    int expected_entries;
};

// The fixture for these visits; the bus object has no collider of its own, only its child parts
// do.
class TriggerEntry : public PhysicsTest, public ::testing::WithParamInterface<EntryCase> {};

// A body made of several colliders enters once. The zone is told of Part0, the first collider
// made, and sees the tag of that part, Untagged, not the Player tag of the bus. The recorder on
// the bus hears of the zone although the colliders sit on its children.
TEST_P(TriggerEntry, CountsOncePerBodyEnteringNotPerColliderOrStep) {
    const EntryCase& c = GetParam();
    GameObject& zone = object("Zone", {0, 0, 0});
    zone.set_tag("Pick");
    box(zone, {4, 4, 4}, true);
    recorder(zone);
    GameObject& bus = object("Bus", {0, 0, -10});
    bus.set_tag("Player");
    Rigidbody& rb = body(bus);
    rb.useGravity = false;
    for (int i = 0; i < c.colliders; ++i)
        box(object("Part" + std::to_string(i), {0, 0, -10 + i * 0.5f}, &bus), {1, 1, 1});
    recorder(bus);
    // Steps once with the bus outside, as the zone reaches only from -2 to 2 in z, so the entry is
    // caused by the move that follows.
    frames(1);
    bus.transform().set_position({0, 0, 0});  // placed inside the zone
    run(c.seconds_inside);
    if (c.leaves_and_returns) {
        // Five steps outside end the visit, so coming back has to count as a new entry.
        bus.transform().set_position({0, 0, -10});
        run(0.1);
        bus.transform().set_position({0, 0, 0});
        run(0.1);
    }
    std::vector<std::string> expected;
    for (int i = 0; i < c.expected_entries; ++i) {
        expected.push_back("Zone trigger Part0 Untagged");
        expected.push_back("Bus trigger Zone Pick");
    }
    // The whole journal is compared, so a repeated entry during a longer stay would fail the test
    // as well.
    EXPECT_EQ(journal, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerEntry,
    ::testing::Values(EntryCase{"OneColliderOneStep", 1, 0.02, false, 1},
                      EntryCase{"ThreeCollidersStayingASecond", 3, 1.0, false, 1},
                      EntryCase{"LeavingAndComingBackIsASecondEntry", 2, 0.2, true, 2}),
    [](const auto& i) { return std::string(i.param.name); });

// Plays the same scene in two fresh engines and compares the journals, so the order must not hang
// on anything that differs between runs, such as where objects lie in memory.
TEST_F(PhysicsTest, ContactsComeAfterTheStepInAStableOrderEveryRun) {
    std::vector<std::string> first;
    for (int run_index = 0; run_index < 2; ++run_index) {
        Engine fresh;
        journal.clear();
        auto& w = PhysicsWorld::of(fresh);
        // Three zones and two bodies dropped into them in the same step.
        for (int i = 0; i < 3; ++i) {
            GameObject& z = fresh.create_object("Zone" + std::to_string(i));
            z.transform().set_position({i * 3.0f, 0, 0});
            auto& t = *z.add_component<BoxCollider>();
            t.isTrigger = true;
            // The zones are 6 m wide and 3 m apart, so they span x from -3 to 3, 0 to 6 and 3 to
            // 9. The spheres at x = 0 and x = 6 each reach into two of them.
            t.size = {6, 2, 2};
            z.add_component<Recorder>()->journal = &journal;
        }
        for (int i = 0; i < 2; ++i) {
            GameObject& b = fresh.create_object("Body" + std::to_string(i));
            b.transform().set_position({i * 6.0f, 0, 0});
            b.add_component<Rigidbody>()->useGravity = false;
            b.add_component<SphereCollider>()->radius = 0.5f;
            b.add_component<Recorder>()->journal = &journal;
        }
        // A single frame of 0.02 s is exactly one fixed step, so all four entries arise together.
        fresh.step(0.02);
        EXPECT_EQ(w.stats().steps, 1u);
        if (run_index == 0)
            first = journal;
        else
            EXPECT_EQ(journal, first);
    }
    // Zone0 holds Body0, Zone1 both, Zone2 Body1: four pairs, each told both ways, in the
    // order the colliders were made.
    EXPECT_THAT(first, ElementsAre("Zone0 trigger Body0 Untagged", "Body0 trigger Zone0 Untagged",
                                   "Zone1 trigger Body0 Untagged", "Body0 trigger Zone1 Untagged",
                                   "Zone1 trigger Body1 Untagged", "Body1 trigger Zone1 Untagged",
                                   "Zone2 trigger Body1 Untagged", "Body1 trigger Zone2 Untagged"));
}

// What a callback does to objects told later: none of them hears anything once it is inactive
// or destroyed, in the same step or later.
struct EndCase {
    const char* name;
    enum Act { DeactivateOther, DestroyOther, DeactivateSelf, DeactivateSecondZone } act;
    std::vector<std::string> expected;
};

// Runs one scene in which the first zone's callback takes something out of it.
class EndedInsideACallback : public PhysicsTest, public ::testing::WithParamInterface<EndCase> {};

// Zone is made first and told first, so its hook acts while the other callbacks of the same step
// are still waiting. Each waiting one must be checked again just before it is handed out.
TEST_P(EndedInsideACallback, GetsNoFurtherCallbacks) {
    const EndCase& c = GetParam();
    GameObject& zone = object("Zone", {0, 0, 0});
    box(zone, {4, 4, 4}, true);
    Recorder& zone_rec = recorder(zone);
    // Overlaps the first zone, so that the bus enters both in the same step.
    GameObject& zone2 = object("Zone2", {0, 0, 1});
    box(zone2, {4, 4, 4}, true);
    recorder(zone2);
    GameObject& bus = object("Bus", {0, 0, -20});
    body(bus).useGravity = false;
    box(bus, {1, 1, 1});
    recorder(bus);
    recorder(bus);  // a second behaviour on the bus
    // Only this recorder has a hook, so whatever ends here ends inside the first callback of the
    // step.
    zone_rec.hook = [&](Recorder& self, const Contact&) {
        switch (c.act) {
            case EndCase::DeactivateOther:
                bus.set_active(false);
                break;
            case EndCase::DestroyOther:
                engine.destroy(bus);
                break;
            case EndCase::DeactivateSelf:
                self.game_object().set_active(false);
                break;
            case EndCase::DeactivateSecondZone:
                zone2.set_active(false);
                break;
        }
    };
    frames(1);
    bus.transform().set_position({0, 0, 0});
    run(0.5);
    // When the bus is hidden or destroyed, its own two recorders stay silent, and Zone2 is not
    // told of it either.
    EXPECT_EQ(journal, c.expected);
    // Dropping the waiting callbacks is normal behaviour and must not be logged as an error.
    EXPECT_THAT(errors(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndedInsideACallback,
    ::testing::Values(
        EndCase{"ZoneDeactivatesTheBus", EndCase::DeactivateOther, {"Zone trigger Bus Untagged"}},
        EndCase{"ZoneDestroysTheBus", EndCase::DestroyOther, {"Zone trigger Bus Untagged"}},
        // The zone hid itself: the bus still hears of the entry it made, both its behaviours.
        EndCase{"ZoneDeactivatesItself",
                EndCase::DeactivateSelf,
                {"Zone trigger Bus Untagged", "Bus trigger Zone Untagged",
                 "Bus trigger Zone Untagged", "Zone2 trigger Bus Untagged",
                 "Bus trigger Zone2 Untagged", "Bus trigger Zone2 Untagged"}},
        // A zone gone before its entry is handed out is never entered.
        EndCase{"ZoneHidesTheNextZone",
                EndCase::DeactivateSecondZone,
                {"Zone trigger Bus Untagged", "Bus trigger Zone Untagged",
                 "Bus trigger Zone Untagged"}}),
    [](const auto& i) { return std::string(i.param.name); });

// The bus front is at z = -3 and the near face of the gate at -0.25, so at 8 m/s the hit comes
// after about a third of a second, well within the second that runs.
TEST_F(PhysicsTest, ASolidHitIsACollisionWithTheOtherObjectAndItsTag) {
    GameObject& gate = object("Gate", {0, 1, 0});
    gate.set_tag("Gate");
    box(gate, {4, 2, 0.5f});
    floor();
    GameObject& bus = object("Bus", {0, 1, -5});
    Rigidbody& rb = body(bus, 1000);
    box(bus, {2, 1.5f, 4});
    Recorder& rec = recorder(bus);
    // The hook changes the scene from inside the callback: it hides the gate that was hit and
    // turns up the drag of its own body. Both must be possible there, and the gate must not be
    // reported again.
    rec.hook = [](Recorder& self, const Contact& contact) {
        if (contact.compare_tag("Gate")) {
            contact.other_object()->set_active(false);
            self.game_object().get_component<Rigidbody>()->drag = 10;
        }
    };
    run(0.5);  // settle on the floor
    // Drops the contact with the floor made while settling, so only the gate can appear below.
    journal.clear();
    rb.set_velocity({0, 0, 8});
    run(1.0);
    EXPECT_THAT(journal, ElementsAre("Bus collision Gate Gate"));
    EXPECT_FALSE(gate.active_self());
    EXPECT_EQ(rb.drag, 10);
}

// --- Ignored pairs ---------------------------------------------------------------------------

struct IgnoreCase {
    const char* name;
    bool ignore_floor, ignore_other, reversed;
    bool falls_through;
};

// The fixture for a ball dropped onto the floor with different pairs ignored.
class IgnoredPair : public PhysicsTest, public ::testing::WithParamInterface<IgnoreCase> {};

// An ignored pair neither collides nor reports a contact, whichever collider is named first.
// Ignoring some other collider must leave the floor solid for the ball.
TEST_P(IgnoredPair, StopsContactsBetweenThoseTwoCollidersOnly) {
    const IgnoreCase& c = GetParam();
    GameObject& f = floor();
    recorder(f);
    // Far from where the ball falls, so it plays no part except as the other half of an ignored
    // pair.
    GameObject& other = object("Other", {50, 0, 50});
    BoxCollider& other_box = box(other, {1, 1, 1});
    GameObject& ball = object("Ball", {0, 2, 0});
    body(ball);
    SphereCollider& ball_shape = sphere(ball, 0.5f);
    recorder(ball);
    BoxCollider& floor_box = *f.get_component<BoxCollider>();
    if (c.ignore_floor) {
        if (c.reversed)
            world().ignore_collision(floor_box, ball_shape);
        else
            world().ignore_collision(ball_shape, floor_box);
    }
    if (c.ignore_other) world().ignore_collision(ball_shape, other_box);
    run(2.0);
    if (c.falls_through) {
        // Two seconds of free fall from y = 2 go down by nearly 20 m, so -5 is passed by a wide
        // margin.
        EXPECT_LT(ball.transform().position().y, -5.0f);
        EXPECT_THAT(journal, IsEmpty());
    } else {
        EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
        EXPECT_THAT(journal,
                    ElementsAre("Floor collision Ball Untagged", "Ball collision Floor Untagged"));
    }
    // Asked with the floor first in each case, so the answer must not depend on the order used
    // when the pair was set.
    EXPECT_EQ(world().ignores(floor_box, ball_shape), c.ignore_floor);
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoredPair,
                         ::testing::Values(IgnoreCase{"Nothing", false, false, false, false},
                                           IgnoreCase{"BallAndFloor", true, false, false, true},
                                           IgnoreCase{"FloorAndBall", true, false, true, true},
                                           IgnoreCase{"AnotherColliderOnly", false, true, false,
                                                      false}),
                         [](const auto& i) { return std::string(i.param.name); });

// --- Kinematic switch and placing -------------------------------------------------------------

struct KinematicCase {
    const char* name;
    Vec3 velocity_before;  // what it had when frozen
    double frozen_seconds;
};

class KinematicSwitch : public PhysicsTest, public ::testing::WithParamInterface<KinematicCase> {};

// Freezing must throw the speed away and not store it: after release the body starts from rest
// even if it was driving at 15 m/s before.
TEST_P(KinematicSwitch, FreezesTheBodyAndReleasesItAtRest) {
    const KinematicCase& c = GetParam();
    GameObject& o = object("Bus", {0, 20, 0});
    Rigidbody& rb = body(o);
    box(o, {1, 1, 1});
    frames(1);
    rb.set_velocity(c.velocity_before);
    frames(1);
    // Here the plain field is written, and the world takes it up in the next frame. That is why
    // the position to hold is read only after that frame.
    rb.isKinematic = true;  // the fuel stop
    frames(1);
    const Vec3 held = o.transform().position();
    run(c.frozen_seconds);
    // Compared exactly, as a frozen body must not drift at all.
    EXPECT_EQ(o.transform().position(), held);
    EXPECT_EQ(rb.velocity(), Vec3(0, 0, 0));

    rb.set_kinematic(false);  // the fuel panel's button
    frames(1);
    // One step from rest under gravity: v = g·dt, no trace of the speed it had.
    EXPECT_NEAR(rb.velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().z, 0.0f, 1e-4f);
    // One step of gravity from rest gives -9.81 × 0.02, about -0.196 m/s.
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, KinematicSwitch,
                         ::testing::Values(KinematicCase{"Standing", {0, 0, 0}, 0.5},
                                           KinematicCase{"Driving", {0, 0, 15}, 1.0},
                                           KinematicCase{"Falling", {3, -10, 2}, 0.1}),
                         [](const auto& i) { return std::string(i.param.name); });

// The gap between arm and crate is 0.2 m. The arm moves 0.04 m per step, or 2 m/s, and ends at
// 0.96 with its right face at 1.46. The crate, half a metre deep on each side of its centre, has
// to be pushed beyond 1.5 to make room.
TEST_F(PhysicsTest, AKinematicBodyFollowsItsObjectAndPushesDynamicOnes) {
    floor();
    GameObject& arm = object("Arm", {0, 0.5f, 0});
    body(arm).isKinematic = true;
    box(arm, {1, 1, 1});
    GameObject& crate = object("Crate", {1.2f, 0.5f, 0});
    body(crate);
    box(crate, {1, 1, 1});
    run(0.2);
    for (int i = 0; i < 25; ++i) {
        arm.transform().set_position({0.04f * i, 0.5f, 0});
        frames(1);
    }
    EXPECT_NEAR(arm.transform().position().x, 0.96f, 1e-5f);
    EXPECT_GT(crate.transform().position().x, 1.5f);
}

// Writing the transform of a dynamic body places it: it appears there with no speed left, instead
// of being dragged along or pulled back by the simulation.
TEST_F(PhysicsTest, PlacingABodyMovesItThereAtRest) {
    floor();
    GameObject& o = object("Bus", {0, 1, 0});
    Rigidbody& rb = body(o);
    box(o, {1, 1, 1});
    run(0.1);
    rb.set_velocity({20, 0, 5});
    frames(2);
    const Quat turned = quat_from_euler({0, 90, 0});
    o.transform().set_position({30, 0.5f, 40});
    o.transform().set_rotation(turned);
    EXPECT_EQ(rb.velocity(), Vec3(0, 0, 0));  // at rest at once, before the next step
    frames(1);
    EXPECT_NEAR(glm::length(o.transform().position() - Vec3(30, 0.5f, 40)), 0.0f, 0.01f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(o.transform().rotation(), turned)), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.25f);  // what one step of gravity can give
    // Position and rotation were set by two calls before one step, and together they count as one
    // placement.
    EXPECT_EQ(rb.placed_count(), 1);
}

// --- In and out of the world --------------------------------------------------------------------

TEST_F(PhysicsTest, InactiveObjectsLeaveTheWorldAndComeBackWhereTheyAre) {
    GameObject& f = floor();
    GameObject& ball = object("Ball", {0, 0.5f, 0});
    Rigidbody& rb = body(ball);
    sphere(ball, 0.5f);
    run(0.5);
    ASSERT_TRUE(rb.in_world());
    ball.set_active(false);
    EXPECT_FALSE(rb.in_world());
    EXPECT_FALSE(ball.get_component<SphereCollider>()->in_world());
    ball.transform().set_position({10, 0.5f, 0});
    run(1.0);
    // While out of the world the ball is subject to neither gravity nor contacts, so the position
    // must be exactly the one set.
    EXPECT_EQ(ball.transform().position(), Vec3(10, 0.5f, 0));  // nothing moved it meanwhile
    ball.set_active(true);
    run(0.5);
    EXPECT_TRUE(rb.in_world());
    EXPECT_NEAR(ball.transform().position().x, 10.0f, 0.01f);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);

    f.set_active(false);  // the floor goes: the ball falls
    run(1.0);
    EXPECT_LT(ball.transform().position().y, -1.0f);
    // The ball has fallen far below by now, so with the floor hidden nothing is left between the
    // two ends of the ray.
    EXPECT_FALSE(world().raycast({0, 5, 0}, {0, -5, 0}));
    f.set_active(true);
    EXPECT_TRUE(world().raycast({0, 5, 0}, {0, -5, 0}));
}

TEST_F(PhysicsTest, AZoneShownAgainAroundABodyIsEnteredAgain) {
    GameObject& zone = object("Zone", {0, 0, 0});
    box(zone, {4, 4, 4}, true);
    GameObject& bus = object("Bus", {0, 0, 0});
    body(bus).useGravity = false;
    box(bus, {1, 1, 1});
    recorder(bus);
    run(0.1);
    zone.set_active(false);  // hidden and shown between two steps, the bus inside all along
    zone.set_active(true);
    run(0.1);
    // One entry from the start and one from showing the zone again. Hiding ends the visit even
    // though no step ran while the zone was hidden.
    EXPECT_EQ(journal, std::vector<std::string>(2, "Bus trigger Zone Untagged"));
}

// A sleeping body is not simulated until something wakes it, so taking the slab away must wake the
// crate, or it would hang in the air.
TEST_F(PhysicsTest, ABodyAsleepOnScenerySeesItGo) {
    GameObject& slab = object("Slab", {0, -0.5f, 0});
    box(slab, {10, 1, 10});
    GameObject& crate = object("Crate", {0, 0.5f, 0});
    body(crate);
    box(crate, {1, 1, 1});
    run(5.0);  // long enough to fall asleep
    slab.set_active(false);
    run(1.0);
    EXPECT_LT(crate.transform().position().y, -1.0f);
}

// The count of objects in the world must stay at 1 however many static boxes there are, while hits
// still name the single building. The buildings stand in rows of 25, 8 m apart, with 3 m gaps
// between them.
TEST_F(PhysicsTest, StaticSceneryIsMergedIntoOneObjectWhateverTheBuildingCount) {
    floor();
    for (int i = 0; i < 500; ++i) {
        GameObject& b =
            object("Building" + std::to_string(i), {(i % 25) * 8.0f, 5, (i / 25) * 8.0f});
        box(b, {5, 10, 5});
    }
    frames(1);
    const WorldStats s = world().stats();
    EXPECT_EQ(s.static_shapes, 501);  // the buildings and the floor
    EXPECT_EQ(s.static_objects, 1);
    EXPECT_EQ(s.collision_objects, 1);
    // Each building is still itself for contacts and rays.
    auto hit = world().raycast({8, 20, 8}, {8, -1, 8});
    ASSERT_TRUE(hit);
    // Index 26 is column 1 of row 1, so the building stands at (8, 5, 8), and its top is at y =
    // 10.
    EXPECT_EQ(hit->object.get()->name(), "Building26");
    EXPECT_NEAR(hit->point.y, 10.0f, 1e-3f);
    engine.find("Building26")->set_active(false);
    // The merged object must drop a hidden building without waiting for a step, and the ray then
    // goes on to the floor below.
    hit = world().raycast({8, 20, 8}, {8, -1, 8});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get()->name(), "Floor");
}

// A collider without a body counts as scenery. Once its object gets a Rigidbody, the shape must
// leave the static count and move with the body, which the fall at the end confirms.
TEST_F(PhysicsTest, AColliderAddedToABodyOfSceneryJoinsTheBody) {
    GameObject& crate = object("Crate", {0, 5, 0});
    box(crate, {1, 1, 1});
    frames(1);
    EXPECT_EQ(world().stats().static_shapes, 1);
    body(crate);
    frames(1);
    EXPECT_EQ(world().stats().static_shapes, 0);
    EXPECT_EQ(world().stats().bodies, 1);
    run(0.3);
    EXPECT_LT(crate.transform().position().y, 5.0f);
}

// --- Ray casts
// ------------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaysSeeSolidsPastTriggersAndThePassedObject) {
    floor();
    GameObject& zone = object("Zone", {0, 2, 0});
    box(zone, {4, 1, 4}, true);
    GameObject& bus = object("Bus", {0, 4, 0});
    body(bus).isKinematic = true;
    box(bus, {2, 1, 2});
    auto down = [&](RayFilter f) { return world().raycast({0, 10, 0}, {0, -10, 0}, f); };
    auto hit = down({});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), &bus);
    // The ray starts at y = 10 and the top of the bus is at 4.5.
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    // Passing the bus with triggers left out, the ray must also go through the zone and reach the
    // floor.
    hit = down({false, &bus});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get()->name(), "Floor");
    hit = down({true, &bus});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), &zone);
    EXPECT_FALSE(world().raycast({0, 10, 0}, {0, 10, 0}));  // no length, no hit
}

TEST_F(PhysicsTest, RaysMeetALargeGroundWhereItIs) {
    // Up to 200 m a box (a ray meets it within 2 mm), beyond that triangles.
    for (float size : {10.0f, 200.0f, 201.0f, 4000.0f}) {
        SCOPED_TRACE(size);
        GameObject& g = object("Ground" + std::to_string(int(size)), {0, -0.5f, 0});
        box(g, {size, 1, size});
        for (int i = 0; i < 50; ++i) {
            // Spreads the rays over x from -2 to 1.33 and z from -1 to 1.12, inside even the
            // smallest ground and off its exact centre. The row comes from whole-number division,
            // i / 10.
            const float x = (i % 10) * 0.37f - 2, z = (i / 10) * 0.53f - 1;
            auto hit = world().raycast({x, 1.1f, z}, {x, -0.3f, z});
            ASSERT_TRUE(hit);
            // The allowance of 2 mm holds for both kinds of ground, so a change from one to the
            // other at 200 m must not shift the surface.
            EXPECT_NEAR(hit->point.y, 0.0f, 2e-3f);
        }
        // Hidden before the next size is made, so each ray can meet only the ground under test.
        g.set_active(false);
    }
}

// A shape that cannot be built is left out of the world with one error that names its object and
// the fault. The first bad shape must not keep the second from being reported in the same frame.
TEST_F(PhysicsTest, BadShapesAreReportedAndStayOut) {
    GameObject& o = object("Prop", {0, 0, 0});
    auto& mesh = *o.add_component<MeshCollider>();
    mesh.mesh = "no-such-mesh";
    auto& s = sphere(object("Ball", {0, 0, 0}), -1);
    frames(1);
    EXPECT_FALSE(mesh.in_world());
    EXPECT_FALSE(s.in_world());
    EXPECT_THAT(errors(),
                ElementsAre(HasSubstr("MeshCollider on \"Prop\": mesh \"no-such-mesh\""),
                            HasSubstr("SphereCollider on \"Ball\": radius must be above 0")));
}

}  // namespace
}  // namespace fb::physics::test
