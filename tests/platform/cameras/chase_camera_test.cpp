// The driving camera: where it sits behind a bus, how it turns after it, that a wall between
// them pulls it in instead of letting it look through the wall, the driver's seat view and the
// switch between the two, all on the virtual clock.
#include <gtest/gtest.h>

#include "platform/cameras/chase_camera.h"
#include "platform/cameras/register.h"
#include "platform/core/engine.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/register.h"
#include "platform/physics/colliders.h"
#include "platform/physics/register.h"

namespace fb::cameras {
namespace {

constexpr double kFrame = 1.0 / 60;

struct Drive : ::testing::Test {
    Engine engine;
    GameObject* bus = nullptr;
    ChaseCamera* chase = nullptr;

    Drive() {
        media::register_media_classes();
        register_camera_classes();
        bus = &engine.create_object("Bus");
        auto* body = bus->add_component<media::MeshRenderer>();
        body->mesh = "cube";
        bus->transform().set_local_scale({2.5f, 3, 12});
        GameObject& cam = engine.create_object("Driving Camera");
        chase = cam.add_component<ChaseCamera>();
        chase->target = bus;
    }
    ~Drive() override { set_sight_query(nullptr); }

    Vec3 eye() const { return chase->transform().position(); }
    Vec3 forward() const { return chase->transform().rotation() * Vec3(0, 0, 1); }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) engine.step(kFrame);
    }
    /// A solid block (a building) centred at `at`.
    void building(Vec3 at, Vec3 size) {
        GameObject& b = engine.create_object("Building");
        b.transform().set_local_position(at);
        b.transform().set_local_scale(size);
        b.add_component<media::MeshRenderer>()->mesh = "cube";
    }
};

::testing::AssertionResult near(Vec3 a, Vec3 b, float tol) {
    if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST_F(Drive, SitsBehindAndAboveTheBusLookingAtIt) {
    bus->transform().set_local_position({5, 0, 7});
    run(kFrame);
    EXPECT_TRUE(near(eye(), {5, chase->height, 7 - chase->distance}, 1e-3f));
    EXPECT_TRUE(near(forward(), glm::normalize(chase->look_point() - eye()), 1e-4f));
}

TEST_F(Drive, TurnsAfterTheBusWithALagAndSettlesBehindIt) {
    run(kFrame);
    bus->transform().set_local_euler_angles({0, 90, 0});  // now facing +X
    run(kFrame);
    const Vec3 behind_new_heading{-chase->distance, chase->height, 0};
    const Vec3 first = eye();
    EXPECT_GT(glm::length(first - behind_new_heading), 5) << "one frame later it has not swung";
    // Each frame moves it a little: no jumps while it swings round.
    Vec3 last = first;
    float largest_step = 0;
    for (int i = 0; i < 180; ++i) {
        engine.step(kFrame);
        largest_step = std::max(largest_step, glm::length(eye() - last));
        last = eye();
    }
    EXPECT_LT(largest_step, 1.0f);
    EXPECT_TRUE(near(eye(), behind_new_heading, 0.1f));
}

TEST_F(Drive, FollowsADrivingBusAtItsDistanceAndJumpsWithAPlacedOne) {
    run(kFrame);
    // 15 m/s round a 40 m circle for 10 s.
    float worst = 0;
    for (int i = 0; i < 600; ++i) {
        const float a = 15.0f / 40 * static_cast<float>(i * kFrame);
        bus->transform().set_local_position({40 * std::sin(a), 0, 40 * std::cos(a) - 40});
        bus->transform().set_local_euler_angles({0, glm::degrees(a) + 90, 0});
        engine.step(kFrame);
        const Vec3 flat = eye() - bus->transform().position();
        worst = std::max(worst, std::abs(glm::length(Vec3(flat.x, 0, flat.z)) - chase->distance));
    }
    EXPECT_LT(worst, 3.0f);
    // Placed 200 m away (a stop): the camera is behind it in the same frame, not sliding over.
    bus->transform().set_local_position({200, 0, 200});
    bus->transform().set_local_euler_angles({0, 0, 0});
    engine.step(kFrame);
    EXPECT_TRUE(near(eye(), {200, chase->height, 200 - chase->distance}, 1e-3f));
}

struct WallCase {
    const char* name;
    Vec3 centre, size;
    bool pulls_in;
};

void PrintTo(const WallCase& c, std::ostream* os) {
    *os << c.name;
}

class Walls : public Drive, public ::testing::WithParamInterface<WallCase> {};

TEST_P(Walls, PullTheCameraInFrontOfThemWhenTheyStandInTheWay) {
    const WallCase& c = GetParam();
    building(c.centre, c.size);
    run(0.5);
    const Vec3 look = chase->look_point();
    const float d = glm::length(eye() - look);
    if (c.pulls_in) {
        // In front of the wall, with its clearance, never inside it.
        const float wall_face = c.centre.z + c.size.z / 2;
        EXPECT_GT(eye().z, wall_face);
        EXPECT_LT(d, chase->distance);
        const Vec3 lo = c.centre - c.size / 2.0f, hi = c.centre + c.size / 2.0f;
        const bool inside =
            glm::all(glm::greaterThan(eye(), lo)) && glm::all(glm::lessThan(eye(), hi));
        EXPECT_FALSE(inside);
    } else {
        EXPECT_TRUE(near(eye(), {0, chase->height, -chase->distance}, 1e-3f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buildings, Walls,
    ::testing::Values(WallCase{"behind_the_bus", {0, 5, -8}, {20, 10, 1}, true},
                      WallCase{"beside_the_road", {12, 5, -8}, {6, 10, 6}, false},
                      WallCase{"ahead_of_the_bus", {0, 5, 20}, {20, 10, 1}, false},
                      WallCase{"low_kerb_under_the_view", {0, 0.1f, -8}, {20, 0.2f, 1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drive, ANewTargetIsNeverInItsOwnWay) {
    // Following one bus, then a second one parked where the first camera place would be.
    run(0.5);
    GameObject& other = engine.create_object("Other Bus");
    other.transform().set_local_position({40, 0, 0});
    other.transform().set_local_scale({2.5f, 3, 12});
    other.add_component<media::MeshRenderer>()->mesh = "cube";
    chase->target = &other;
    run(0.5);
    EXPECT_TRUE(near(eye(), {40, chase->height, -chase->distance}, 1e-3f));
}

std::optional<float> wall_at_three(Engine&, Vec3, Vec3, const GameObject*) {
    return 3.0f;
}

TEST_F(Drive, AskThePhysicsRayWhenOneIsInstalled) {
    set_sight_query(&wall_at_three);
    run(kFrame);
    EXPECT_NEAR(glm::length(eye() - chase->look_point()), 3.0f - chase->clearance, 1e-3f);
}

TEST_F(Drive, TakesThePhysicsRayWhenTheSceneryIsSolidThere) {
    // A wall that is only a collider (nothing drawn) behind the bus: the physics world's ray
    // sees it, the drawn boxes could not. The bus's own collider never blocks.
    physics::register_physics_classes();
    bus->add_component<physics::BoxCollider>();
    GameObject& wall = engine.create_object("Wall");
    wall.transform().set_local_position({0, 5, -8});
    wall.add_component<physics::BoxCollider>()->size = {20, 10, 1};
    run(0.5);
    EXPECT_GT(eye().z, -7.5f);
    EXPECT_LT(glm::length(eye() - chase->look_point()), 7.6f);
}

TEST_F(Drive, SwitchesToTheDriversSeatByButtonAndByTheCKey) {
    bus->transform().set_local_position({10, 0, 0});
    bus->transform().set_local_euler_angles({0, 90, 0});
    run(kFrame);
    chase->SwitchCamera();
    engine.step(kFrame);
    ASSERT_TRUE(chase->driverView);
    const Vec3 seat = Vec3(bus->transform().world_matrix() * glm::vec4(chase->driverSeat, 1));
    EXPECT_TRUE(near(eye(), seat, 1e-3f));
    EXPECT_GT(glm::dot(forward(), Vec3(1, 0, 0)), 0.99f) << "looking where the bus goes";

    engine.input().press_key(Key::C);
    engine.step(kFrame);
    engine.input().release_key(Key::C);
    engine.step(kFrame);
    EXPECT_FALSE(chase->driverView);
    EXPECT_TRUE(near(eye(), {10 - chase->distance, chase->height, 0}, 1e-3f));

    // While the driving camera is put away (boarding), the key does nothing.
    chase->game_object().set_active(false);
    engine.input().press_key(Key::C);
    engine.step(kFrame);
    EXPECT_FALSE(chase->driverView);
}

TEST_F(Drive, WithoutATargetSaysSoOnce) {
    chase->target = nullptr;
    run(0.5);
    int lines = 0;
    for (const auto& line : engine.log().entries())
        if (line.text.find("ChaseCamera on Driving Camera: no target") != std::string::npos)
            ++lines;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace fb::cameras
