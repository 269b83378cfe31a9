// The driver's geometry: progress along a route, pure-pursuit steering, speed for the bends and
// the end; and a plain bicycle model that follows a route with them.
#include <gtest/gtest.h>

#include <cmath>

#include "app/autoplay/pursuit.h"

namespace fb::autoplay {
namespace {

PathTracker l_shape() {
    return PathTracker({{0, 0, 0}, {0, 0, 50}, {50, 0, 50}});
}

TEST(PathTracker, ProgressIsTheNearestPointAlongTheRoute) {
    PathTracker p = l_shape();
    EXPECT_FLOAT_EQ(p.length(), 100);
    EXPECT_NEAR(p.update({1, 0, 20}), 20, 1e-4);
    EXPECT_NEAR(p.off_route(), 1, 1e-4);
    EXPECT_NEAR(p.update({2, 0, 35}), 35, 1e-4);
    EXPECT_NEAR(p.update({30, 0, 49}), 80, 1e-4);
    EXPECT_NEAR(p.remaining(), 20, 1e-4);
    EXPECT_EQ(p.point_at(75), Vec3(25, 0, 50));
    EXPECT_EQ(p.point_at(500), Vec3(50, 0, 50));
}

TEST(PathTracker, ARouteThatDoublesBackIsNotCutShort) {
    // Out along z and back beside it, 4 m apart: at the start the return leg is as near.
    PathTracker p({{0, 0, 0}, {0, 0, 60}, {4, 0, 60}, {4, 0, 0}});
    EXPECT_NEAR(p.update({2, 0, 1}), 1, 1e-4) << "still on the way out";
}

TEST(PursuitWheelAngle, TurnsTowardThePointAhead) {
    const Vec3 at{0, 0, 0}, north{0, 0, 1};
    EXPECT_GT(pursuit_wheel_angle(at, north, {5, 0, 10}, 6), 5);
    EXPECT_LT(pursuit_wheel_angle(at, north, {-5, 0, 10}, 6), -5);
    EXPECT_NEAR(pursuit_wheel_angle(at, north, {0, 0, 10}, 6), 0, 1e-3);
    EXPECT_GT(pursuit_wheel_angle(at, north, {3, 0, -10}, 6), 20) << "behind on the right";
    // Facing east (+x), a point to the south (-z) is on the right.
    EXPECT_GT(pursuit_wheel_angle(at, {1, 0, 0}, {10, 0, -5}, 6), 5);
}

TEST(TargetSpeed, SlowsForBendsAndForTheEnd) {
    const PursuitSettings k;
    const PathTracker straight({{0, 0, 0}, {0, 0, 500}});
    EXPECT_FLOAT_EQ(target_speed(straight, 0, k), k.top_speed);
    EXPECT_LT(target_speed(straight, 490, k), 7);
    EXPECT_LE(target_speed(straight, 500, k), k.crawl_speed);
    const PathTracker bend({{0, 0, 0}, {0, 0, 300}, {300, 0, 300}});
    EXPECT_LT(target_speed(bend, 295, k), target_speed(bend, 100, k));
    EXPECT_LT(target_speed(bend, 295, k), 7) << "a right angle is taken slowly";
}

// A kinematic bicycle: rear axle at `pos`, turning by the front wheel angle, with a first-order
// speed response to the pedals.
TEST(Pursuit, ABicycleFollowsARouteWithBendsToItsEnd) {
    PathTracker path({{0, 0, 0}, {0, 0, 80}, {60, 0, 80}, {60, 0, 20}, {120, 0, 20}});
    const PursuitSettings k;
    Vec3 pos{0, 0, 0}, fwd{0, 0, 1};
    float speed = 0, worst_off = 0;
    const float dt = 1.0f / 60;
    int steps = 0;
    for (; steps < 60 * 120 && path.remaining() > 1.0f; ++steps) {
        const float s = path.update(pos);
        worst_off = std::max(worst_off, path.off_route());
        const float look = k.lookahead_min + k.lookahead_per_speed * speed;
        float wheel = pursuit_wheel_angle(pos, fwd, path.point_at(s + look), k.wheelbase);
        wheel = std::clamp(wheel, -36.0f, 36.0f);
        const Pedals p = speed_pedals(speed, target_speed(path, s, k));
        speed = std::max(0.0f, speed + (p.throttle * 1.5f - p.brake * 4.0f) * dt);
        const float yaw = speed / k.wheelbase * std::tan(wheel * 3.14159265f / 180) * dt;
        // Right-positive yaw about +y, with +z forward and +x right.
        fwd = glm::normalize(Vec3(fwd.x * std::cos(yaw) + fwd.z * std::sin(yaw), 0,
                                  -fwd.x * std::sin(yaw) + fwd.z * std::cos(yaw)));
        pos += fwd * speed * dt;
    }
    EXPECT_LT(path.remaining(), 3) << "within 3 m of the end";
    EXPECT_LT(glm::distance(pos, Vec3(120, 0, 20)), 3);
    EXPECT_LT(worst_off, 3) << "never far from the route";
    EXPECT_LT(steps, 60 * 120) << "arrives within two minutes";
}

}  // namespace
}  // namespace fb::autoplay
