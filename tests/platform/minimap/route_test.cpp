// The minimap route over a small road graph whose shortest ways are worked out by hand, the
// faults of a road-graph file, and when the route component finds its route again.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/minimap/register.h"
#include "platform/minimap/road_graph.h"
#include "platform/minimap/route.h"

namespace fb::minimap {
namespace {

//   D(0,120) ------------- C(100,100)
//     |                      |
//     |                      |
//   A(0,0) --------------- B(100,0)        E(300,0) - F(300,50): a piece no road joins
// A-B 100, B-C 100, A-D 120, D-C sqrt(100^2 + 20^2) = 101.98.
constexpr const char* kSmallTown = R"({"name": "small", "nodes": [
  {"id": "A", "position": [0, 0]}, {"id": "B", "position": [100, 0]},
  {"id": "C", "position": [100, 100]}, {"id": "D", "position": [0, 120]},
  {"id": "E", "position": [300, 0]}, {"id": "F", "position": [300, 50]}],
 "roads": [{"from": "A", "to": "B"}, {"from": "B", "to": "C"}, {"from": "A", "to": "D"},
           {"from": "D", "to": "C", "lanes": 4, "kind": "main"}, {"from": "E", "to": "F"}]})";
// Kept as a float like the coordinates, about 101.98, so the expected lengths are summed from the
// exact root and not from the rounded figure.
const float kDC = std::sqrt(100.0f * 100.0f + 20.0f * 20.0f);

// Hands out the parsed town. If parsing fails, the test is marked as failed with the parser's
// message and goes on with an empty graph, so nothing dereferences a missing result.
RoadGraph small_town() {
    std::string error;
    auto g = RoadGraph::parse(kSmallTown, "small.json", error);
    EXPECT_TRUE(g) << error;
    return g ? *g : RoadGraph{};
}

// One question to the graph. The ends given may lie beside a road; the expected corners start and
// end at the nearest points on the roads, so (104, 0, 50) becomes (100, 0, 50).
struct WayCase {
    const char* name;
    Vec3 from, to;
    float length;  // worked out by hand from the drawing above
    std::vector<Vec3> corners;
};

// The expected length covers only the way along the roads, not the few metres between a given
// point and its road. Two places that no road connects give an empty way of length 0.
TEST(RoadGraph, ShortestWaysMatchTheHandWorkedLengths) {
    const RoadGraph g = small_town();
    const WayCase cases[] = {
        // Beside A (3 m off the road) to beside C: A-B-C (200) beats A-D-C (221.98).
        {"CornerToCorner", {0, 0, -3}, {103, 0, 100}, 200, {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}},
        {"ToD", {0, 0, -3}, {-3, 0, 120}, 120, {{0, 0, 0}, {0, 0, 120}}},
        // Halfway up B-C to D: through C (50 + 101.98) beats through B (50 + 100 + 120).
        {"FromTheMiddleOfARoad",
         {104, 0, 50},
         {0, 0, 123},
         50 + kDC,
         {{100, 0, 50}, {100, 0, 100}, {0, 0, 120}}},
        {"AlongOneRoad", {10, 0, 2}, {60, 0, -2}, 50, {{10, 0, 0}, {60, 0, 0}}},
        {"ApartFromTheRest", {0, 0, 0}, {301, 0, 25}, 0, {}},
    };
    for (const WayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto way = g.shortest_path(c.from, c.to);
        EXPECT_NEAR(path_length(way), c.length, 1e-3f);
        // Asserted before the loop, since a way with too few or too many corners would make the
        // index run past one of the lists.
        ASSERT_EQ(way.size(), c.corners.size());
        for (std::size_t i = 0; i < way.size(); ++i) {
            // Only x and z are compared; the height of a corner is not checked.
            EXPECT_NEAR(way[i].x, c.corners[i].x, 1e-3f);
            EXPECT_NEAR(way[i].z, c.corners[i].z, 1e-3f);
        }
    }
}

// Each text has one fault, and the whole message must match, beginning with the file name handed
// to parse. Nodes and roads are counted from 0, so the second of two nodes called A is node 1. The
// positions [5, 5] and [5, 2, 5] count as one place because x and z agree; the height between them
// makes no difference.
TEST(RoadGraph, BadFilesAreRefusedWithWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"nodes": [], "roads": [], "node": []})", "small.json: unknown top-level key \"node\""},
        {R"({"nodes": [{"id": "A", "position": [0, 0]}, {"id": "A", "position": [1, 0]}],
             "roads": []})",
         "small.json: node 1: id \"A\" is used twice"},
        {R"({"nodes": [{"id": "A", "position": [0]}], "roads": []})",
         "small.json: node 0: \"position\" must be [x, z] or [x, y, z] in metres"},
        {R"({"nodes": [{"id": "A", "position": [0, 0]}], "roads": [{"from": "A", "to": "Q"}]})",
         "small.json: road 0: unknown node \"Q\""},
        {R"({"nodes": [{"id": "A", "position": [0, 0]}], "roads": [{"from": "A", "to": "A"}]})",
         "small.json: road 0: a road must join two different nodes"},
        {R"({"nodes": [{"id": "A", "position": [5, 5]}, {"id": "B", "position": [5, 2, 5]}],
             "roads": [{"from": "A", "to": "B"}]})",
         "small.json: road 0: its two nodes stand in one place"},
        {R"({"nodes": [{"id": "A", "position": [0, 0]}, {"id": "B", "position": [1, 0]}],
             "roads": [{"from": "A", "to": "B", "lanes": 0}]})",
         "small.json: road 0: \"lanes\" must be a whole number from 1 to 8"},
        {"{\"nodes\": [",
         "small.json: JSON syntax error at line 1, column 11: syntax error while parsing value - "
         "unexpected end of input; expected '[', '{', or a literal"},
        {R"({"nodes": [{"id": "A", "position": [1e999, 0]}], "roads": []})",
         "small.json: number 1e999 is out of range at line 1, column 37"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(RoadGraph::parse(text, "small.json", error));
        EXPECT_EQ(error, expected);
    }
}

// The town as a scene: the bus beside A, the stop beside C and the depot beside D. The route is
// therefore 200 m to the stop and 120 m to the depot, as in the hand-worked cases. The game
// objects and the route are plain pointers into the engine, which owns them.
class RouteInScene : public ::testing::Test {
  protected:
    void SetUp() override {
        register_minimap_classes();
        bus = &engine.create_object("Bus");
        stop = &engine.create_object("Stop");
        depot = &engine.create_object("Depot");
        bus->transform().set_position({0, 0, -3});
        stop->transform().set_position({103, 0, 100});
        depot->transform().set_position({-3, 0, 120});
        GameObject& holder = engine.create_object("Minimap");
        // The component's fields are filled in after it is added but before the first frame. The
        // tests rely on its start reading them only then, which also lets a test change
        // showRoutesOnStart first.
        route = holder.add_component<MinimapRoute>();
        route->set_graph(small_town());
        route->startPoint = bus;
        route->destinationPoint = stop;
        route->showRoutesOnStart = true;
    }
    void frame() { engine.step(1.0 / 60); }
    Engine engine;
    GameObject *bus, *stop, *depot;
    MinimapRoute* route;
};

// The revision serves as the witness that the route was found again: it stays equal over a frame
// in which nothing moved and grows when the destination changes.
TEST_F(RouteInScene, ShowsOnStartAndFollowsTheDestination) {
    // Checked before the first frame: the instance is set as soon as the component has been added,
    // not at its start.
    EXPECT_EQ(MinimapRoute::instance.get(), route);
    frame();
    EXPECT_TRUE(route->shown());
    EXPECT_NEAR(route->length(), 200, 1e-3f);
    const auto first = route->revision();

    frame();  // nothing moved: the same route
    EXPECT_EQ(route->revision(), first);

    route->destinationPoint = depot;  // the level moves the destination
    frame();
    EXPECT_GT(route->revision(), first);
    EXPECT_NEAR(route->length(), 120, 1e-3f);

    const auto second = route->revision();
    // The depot moves to the place where the stop stands. The destination object stays the same,
    // so the route has to watch its position as well, and the length returns to 200.
    depot->transform().set_position({103, 0, 100});  // the destination itself moves
    frame();
    EXPECT_GT(route->revision(), second);
    EXPECT_NEAR(route->length(), 200, 1e-3f);
}

// Finding the route again depends on the distance from it, not on movement as such. Driving 60 m
// along A-B leaves the revision alone, while turning into A-D does not.
TEST_F(RouteInScene, IsFoundAgainOnlyWhenTheBusLeavesIt) {
    frame();
    const auto first = route->revision();
    // This is 4 m to the side of A-B and must still count as being on the route.
    bus->transform().set_position({60, 0, 4});  // driving along the route
    frame();
    EXPECT_EQ(route->revision(), first);

    // The old route ran from A through B to C, and its nearest point is now about 90 m away, at A.
    bus->transform().set_position({-2, 0, 90});  // turned off into A-D
    frame();
    EXPECT_GT(route->revision(), first);
    // From (0,90) on A-D: up to D and across to C (30 + 101.98) beats back through A (290).
    EXPECT_NEAR(route->length(), 30 + kDC, 1e-3f);
    // The new route begins at the point of A-D beside the bus, not at node A or D.
    EXPECT_NEAR(route->waypoints().front().z, 90, 1e-3f);
}

TEST_F(RouteInScene, WaitsForCalculateAndShowWhenNotShownOnStart) {
    // Changed after SetUp but before the first frame, so the component's start already sees it.
    route->showRoutesOnStart = false;
    frame();
    EXPECT_FALSE(route->shown());
    EXPECT_TRUE(route->waypoints().empty());
    // The route is there as soon as the call returns; no frame is run before the checks.
    route->CalculateAndShow();
    EXPECT_TRUE(route->shown());
    EXPECT_NEAR(route->length(), 200, 1e-3f);
}

TEST_F(RouteInScene, InstanceIsClearedWithItsObject) {
    engine.destroy(route->game_object());
    // The check comes after a step, so the test does not depend on whether destroy takes effect at
    // once or during the frame.
    frame();
    EXPECT_EQ(MinimapRoute::instance.get(), nullptr);
}

}  // namespace
}  // namespace fb::minimap
