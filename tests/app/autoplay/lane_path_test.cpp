// The way a bus takes along a route: the line through the right-hand lane with its corners
// rounded inside the kerbs, and a route that sets off the way the bus faces.
#include "app/autoplay/lane_path.h"

#include <gtest/gtest.h>

#include "app/autoplay/pursuit.h"
#include "platform/minimap/road_graph.h"

namespace fb::autoplay {
namespace {

// A square block of 8 m streets, 100 m a side.
minimap::RoadGraph block() {
    std::string error;
    auto g = minimap::RoadGraph::parse(
        R"({"name":"block","nodes":[{"id":"A","position":[0,0]},{"id":"B","position":[0,100]},
            {"id":"C","position":[100,100]},{"id":"D","position":[100,0]}],
           "roads":[{"from":"A","to":"B"},{"from":"B","to":"C"},{"from":"C","to":"D"},
                    {"from":"D","to":"A"}]})",
        "block", error);
    EXPECT_TRUE(g) << error;
    return g ? *g : minimap::RoadGraph{};
}

TEST(LanePath, KeepsToTheRightHandLaneAndPullsUpNearTheMiddleAtTheEnd) {
    const auto line = lane_path({{0, 0, 0}, {0, 0, 100}}, {8}, BusShape{});
    const PathTracker path(line);
    EXPECT_NEAR(path.point_at(50).x, 2, 0.01) << "heading +z, the right is +x";
    EXPECT_NEAR(line.back().x, 0.5, 0.01);
    EXPECT_NEAR(line.back().z, 100, 0.01);
}

TEST(LanePath, RoundsEachCornerInsideTheKerbsOnAnArcTheBusCanTurn) {
    struct Case {
        const char* name;
        float end_x;  // the road out runs along z = 100 toward end_x
        BusShape bus;
    };
    const Case cases[] = {{"right, short bus", 100, {1.2f, 6.4f, 2.6f, 5.5f}},
                          {"left, short bus", -100, {1.2f, 6.4f, 2.6f, 5.5f}},
                          {"right, long bus", 100, {1.3f, 8.6f, 3.4f, 9.5f}},
                          {"left, long bus", -100, {1.3f, 8.6f, 3.4f, 9.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = lane_path({{0, 0, 0}, {0, 0, 100}, {c.end_x, 0, 100}}, {8, 8}, c.bus);
        const PathTracker path(line);
        EXPECT_LE(path.max_curvature(0, path.length()), 1 / (1.05f * c.bus.min_radius));
        const Vec2 kerb_corner{c.end_x > 0 ? 4 : -4, 96};
        for (const Vec3& p : line) {
            // On one street or the other, and clear of the inner kerb's corner (the line is the
            // rear axle's: the inner rear wheel may just clip the corner, as a long bus's does).
            const bool on_first = std::abs(p.x) <= 4 && p.z <= 104;
            const bool on_second = std::abs(p.z - 100) <= 4;
            EXPECT_TRUE(on_first || on_second) << p.x << "," << p.z;
            EXPECT_GE(glm::distance(Vec2(p.x, p.z), kerb_corner), 0.5f) << p.x << "," << p.z;
        }
    }
}

TEST(ForwardRoute, GoesRoundTheBlockRatherThanTurnInTheStreet) {
    const auto g = block();
    // Halfway up A-B facing B, to a point behind on the same street.
    const auto round = forward_route(g, {0, 0, 50}, {0, 0, 1}, {0, 0, 20});
    ASSERT_GE(round.size(), 3u);
    EXPECT_NEAR(round[1].z, 100, 0.01) << "on to the junction ahead first";
    EXPECT_NEAR(minimap::path_length(round), 50 + 300 + 20, 0.5);
    // Ahead on the same street: straight there.
    EXPECT_EQ(forward_route(g, {0, 0, 50}, {0, 0, 1}, {0, 0, 80}).size(), 2u);
}

}  // namespace
}  // namespace fb::autoplay
