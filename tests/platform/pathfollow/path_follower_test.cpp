// The path follower on the virtual clock: it waits while disabled, moves at its speed through
// the points in order, faces where it goes, stops at the end or loops.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/pathfollow/path_follower.h"
#include "platform/pathfollow/register.h"

namespace fb::pathfollow {
namespace {

class Following : public ::testing::Test {
  protected:
    void SetUp() override {
        register_pathfollow_classes();
        // An L: 10 m along +x, then 10 m along +z.
        GameObject& path = engine.create_object("Path");
        for (auto [name, p] : {std::pair{"P0", Vec3(0, 0, 0)}, std::pair{"P1", Vec3(10, 0, 0)},
                               std::pair{"P2", Vec3(10, 0, 10)}}) {
            GameObject& point = engine.create_object(name);
            point.set_parent(&path);
            point.transform().set_position(p);
        }
        gate = &engine.create_object("Gate");
        gate->transform().set_position({-5, 0, -5});
        follower = gate->add_component<PathFollower>();
        follower->path = &path;
        follower->speed = 4;
        follower->set_enabled(false);  // as the scene has it until the level enables it
    }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5); ++i) engine.step(1.0 / 50);
    }
    Vec3 at() const { return gate->transform().position(); }
    Engine engine;
    GameObject* gate;
    PathFollower* follower;
};

TEST_F(Following, StaysWhileDisabledThenMovesAtItsSpeedThroughThePoints) {
    run(1);
    EXPECT_EQ(at(), Vec3(-5, 0, -5));

    follower->set_enabled(true);
    run(2);  // 8 m along the first leg
    EXPECT_NEAR(at().x, 8, 1e-3f);
    EXPECT_NEAR(at().z, 0, 1e-3f);
    EXPECT_NEAR(gate->transform().euler_angles().y, 90, 1e-2f);  // facing +x

    run(1);  // 12 m: 2 m up the second leg
    EXPECT_NEAR(at().x, 10, 1e-3f);
    EXPECT_NEAR(at().z, 2, 1e-3f);
    EXPECT_NEAR(gate->transform().euler_angles().y, 0, 1e-2f);  // facing +z

    follower->set_enabled(false);  // stops where it is, and goes on when enabled again
    run(1);
    EXPECT_NEAR(at().z, 2, 1e-3f);
    follower->set_enabled(true);
    run(5);
    EXPECT_TRUE(follower->finished());
    EXPECT_NEAR(at().x, 10, 1e-3f);
    EXPECT_NEAR(at().z, 10, 1e-3f);
}

TEST_F(Following, LoopsBackToTheFirstPoint) {
    follower->loop = true;
    follower->set_enabled(true);
    // The loop is 10 + 10 + 14.14 m; at 4 m/s, 10 s is 40 m: 5.86 m into the second round.
    run(10);
    EXPECT_FALSE(follower->finished());
    EXPECT_NEAR(at().x, 40 - (20 + std::sqrt(200.0f)), 1e-2f);
    EXPECT_NEAR(at().z, 0, 1e-3f);
}

TEST_F(Following, ListOfPointsWithoutSnappingGoesToThePathFirst) {
    follower->path = nullptr;
    follower->points = {Vec3(-5, 0, 5), Vec3(5, 0, 5)};
    follower->snapToStart = false;
    follower->set_enabled(true);
    run(1);  // 4 of the 10 m from where it stood to the first point
    EXPECT_NEAR(at().x, -5, 1e-3f);
    EXPECT_NEAR(at().z, -1, 1e-3f);
    run(3);  // 16 m in all: 6 m along the list
    EXPECT_NEAR(at().x, 1, 1e-3f);
    EXPECT_NEAR(at().z, 5, 1e-3f);
}

TEST_F(Following, StartsPartWayAlongWhenAsked) {
    follower->startDistance = 15;  // 5 m up the second leg
    follower->set_enabled(true);
    run(0.5);  // and 2 m further
    EXPECT_NEAR(at().x, 10, 1e-3f);
    EXPECT_NEAR(at().z, 7, 1e-3f);
}

TEST_F(Following, TimeScaleZeroHoldsItStill) {
    follower->set_enabled(true);
    run(1);
    const Vec3 before = at();
    engine.set_time_scale(0);
    run(2);
    EXPECT_EQ(at(), before);
}

}  // namespace
}  // namespace fb::pathfollow
