// The minimap display without a window: where it puts the bus's minimap camera (north-up or
// turning with the bus), the picture it shows, the route ribbon from the bus to the end of the
// route, and the arrow over the bus.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/media/layers.h"
#include "platform/media/line_ribbon.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/register.h"
#include "platform/minimap/display.h"
#include "platform/minimap/register.h"
#include "platform/minimap/road_graph.h"
#include "platform/minimap/route.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/widgets.h"

namespace fb::minimap {
namespace {

constexpr double kFrame = 1.0 / 60;

// A(0,0) -- B(100,0) -- C(100,100): an L of two roads.
constexpr const char* kTown = R"({"name": "l", "nodes": [
  {"id": "A", "position": [0, 0]}, {"id": "B", "position": [100, 0]},
  {"id": "C", "position": [100, 100]}],
 "roads": [{"from": "A", "to": "B"}, {"from": "B", "to": "C"}]})";

// A small scene for each test: the bus carries the minimap camera as its child, the canvas holds
// the display, and the route runs from the bus to the destination. The destination stands at (100,
// 0, 100), exactly on node C of the town, so a route ends in a node and not part way along a road.
struct Map : ::testing::Test {
    Engine engine;
    GameObject* bus = nullptr;
    media::Camera* camera = nullptr;
    MinimapDisplay* display = nullptr;
    MinimapRoute* route = nullptr;

    Map() {
        ui::register_ui_classes();
        media::register_media_classes();
        register_minimap_classes();
        bus = &engine.create_object("Bus");
        GameObject& cam = bus->add_child(engine.make_detached("Minimap Camera"));
        camera = cam.add_component<media::Camera>();
        GameObject& canvas = engine.create_object("Canvas");
        canvas.add_component<ui::Canvas>();
        GameObject& map = canvas.add_child(engine.make_detached("Minimap"));
        map.add_component<ui::RectTransform>();
        display = map.add_component<MinimapDisplay>();
        display->show_camera(camera);

        GameObject& goal = engine.create_object("Destination");
        goal.transform().set_local_position({100, 0, 100});
        GameObject& r = engine.create_object("Route");
        // The route object stays inactive until its graph, start and destination are set, so the
        // component is never active while half filled in.
        r.set_active(false);
        route = r.add_component<MinimapRoute>();
        std::string error;
        // The parse result is dereferenced straight away, so kTown must stay a valid graph.
        route->set_graph(*RoadGraph::parse(kTown, "l.json", error));
        route->startPoint = bus;
        route->destinationPoint = &goal;
        r.set_active(true);
    }
    // The instance is static and outlives the test. It is reset here, while the engine member
    // still exists, so that the next test does not begin with this one's route.
    ~Map() override { MinimapRoute::instance = nullptr; }
    // For a camera looking straight down, its own up axis lies flat in the world and is the
    // direction at the top of the picture.
    Vec3 camera_up() const { return camera->transform().rotation() * Vec3(0, 1, 0); }
    Vec3 camera_forward() const { return camera->transform().rotation() * Vec3(0, 0, 1); }
};

TEST_F(Map, DrawsTheBusCameraIntoItsOwnPictureLookingDownOnTheBus) {
    bus->transform().set_local_position({20, 0, 3});
    engine.step(kFrame);
    auto* image = display->game_object().get_component<ui::RawImage>();
    ASSERT_NE(image, nullptr);
    // Both sides could be empty and still compare equal, so the next check also asks for a real
    // texture name.
    EXPECT_EQ(image->texture, camera->targetTexture);
    EXPECT_FALSE(camera->targetTexture.empty());
    EXPECT_TRUE(camera->orthographic);
    EXPECT_TRUE(camera->sees_layer(media::layers::kMinimap));
    EXPECT_TRUE(camera->sees_layer(media::layers::kDefault));
    const Vec3 at = camera->transform().position();
    EXPECT_NEAR(at.x, 20, 1e-4f);
    EXPECT_NEAR(at.z, 3, 1e-4f);
    // The bus stands at height 0, so this is the camera's height above it.
    EXPECT_GT(at.y, 50);
    EXPECT_NEAR(camera_forward().y, -1, 1e-4f);
}

// One way of holding the map: the expected top is north (+z) when the map is north-up, and
// otherwise the bus's own forward direction, such as +x for a heading of 90 degrees.
struct TurnCase {
    const char* name;
    bool north_up;
    float bus_heading;
    Vec3 picture_top;  // the world direction at the top of the picture
};

// GoogleTest finds this by its name and uses it to print the parameter; without it a failure would
// show the struct as raw bytes.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class Orientation : public Map, public ::testing::WithParamInterface<TurnCase> {};

// The camera is a child of the bus and would inherit its turn. The north-up case with the bus
// facing east therefore shows that the display cancels that turn.
TEST_P(Orientation, PutsNorthOrTheBusHeadingAtTheTop) {
    const TurnCase& c = GetParam();
    display->northUp = c.north_up;
    bus->transform().set_local_euler_angles({0, c.bus_heading, 0});
    engine.step(kFrame);
    EXPECT_LT(glm::length(camera_up() - c.picture_top), 1e-3f);
    // The arrow turns with the bus whichever way the map is up.
    const Vec3 arrow = display->marker()->transform().rotation() * Vec3(0, 0, 1);
    EXPECT_LT(glm::length(arrow - bus->transform().rotation() * Vec3(0, 0, 1)), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Maps, Orientation,
                         ::testing::Values(TurnCase{"north_up_bus_north", true, 0, {0, 0, 1}},
                                           TurnCase{"north_up_bus_east", true, 90, {0, 0, 1}},
                                           TurnCase{"heading_up_bus_east", false, 90, {1, 0, 0}},
                                           TurnCase{
                                               "heading_up_bus_south", false, 180, {0, 0, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the bus 2 m beside A-B at x = 30, the ribbon has three points: (30, 0), the corner B and
// the end C.
TEST_F(Map, DrawsTheRouteFromTheBusToItsEndOnTheMinimapLayerOnly) {
    bus->transform().set_local_position({30, 0, 2});
    engine.step(kFrame);  // the route is calculated at its start
    ASSERT_TRUE(route->shown());
    // The second step gives the display a frame in which the route is already known.
    engine.step(kFrame);
    const media::LineRibbon* ribbon = display->route_ribbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->layer, media::layers::kMinimap);
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(ribbon->positions.size(), 3u);
    // Starts beside the bus, not back at the start of the road.
    EXPECT_NEAR(ribbon->positions[0].x, 30, 1e-3f);
    EXPECT_NEAR(ribbon->positions[2].z, 100, 1e-3f);
    // Driven on past the corner: the first road is gone from the ribbon.
    bus->transform().set_local_position({101, 0, 40});
    engine.step(kFrame);
    // The bus is now 1 m beside B-C at z = 40, which leaves only (100, 40) and the end C.
    ASSERT_EQ(ribbon->positions.size(), 2u);
    EXPECT_NEAR(ribbon->positions[0].z, 40, 1e-3f);
    // No route shown: no ribbon.
    route->game_object().set_active(false);
    engine.destroy(route->game_object());
    engine.step(kFrame);
    // The ribbon is read after the route object has been destroyed, so it has to belong to the
    // display and be emptied rather than removed.
    EXPECT_TRUE(ribbon->positions.empty());
}

// Hiding and showing the map must switch the camera at once: both checks follow the call without a
// step between them.
TEST_F(Map, AHiddenMapStopsItsCameraAndAMissingCameraIsSaidOnce) {
    engine.step(kFrame);
    display->game_object().set_active(false);
    EXPECT_FALSE(camera->enabled());
    display->game_object().set_active(true);
    EXPECT_TRUE(camera->enabled());

    display->show_camera(nullptr);
    // Thirty frames without a camera would give thirty lines if the display complained each frame.
    for (int i = 0; i < 30; ++i) engine.step(kFrame);
    int said = 0;
    for (const auto& e : engine.log().entries())
        if (e.text.find("MinimapDisplay on Canvas/Minimap: no minimap camera") != std::string::npos)
            ++said;
    EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace fb::minimap
