// Driving screenshots of the code-built city: the chase view with the minimap in its corner
// (the route ribbon and the bus arrow on the map), and the driver's view. Each is saved beside
// the other test frames and checked for real content where it should be.
#include <gtest/gtest.h>

#include "app/classes.h"
#include "app/demo/drive_demo.h"
#include "platform/cameras/chase_camera.h"
#include "platform/media/line_ribbon.h"
#include "platform/minimap/display.h"
#include "platform/minimap/route.h"
#include "render_test_support.h"

namespace fb::render::testing {
namespace {

constexpr int kW = 1280, kH = 720;

struct Driving : Scene {
    demo::DriveDemo city;
    Driving() {
        register_all_classes();
        demo::DriveDemoOptions options;
        options.blocks_x = 12;
        options.blocks_z = 10;
        city = demo::build_drive_demo(engine, options);
        for (int i = 0; i < 90; ++i) {  // 1.5 s of driving up the street at 10 m/s
            demo::place_bus_along_street(city, static_cast<float>(i) / 6);
            engine.step(1.0 / 60);
        }
    }
    minimap::MinimapDisplay& display() {
        return *engine.find("Canvas/Minimap Frame/Minimap")
                    ->get_component<minimap::MinimapDisplay>();
    }
};

TEST(DrivingScreens, ChaseViewShowsTheBusTheCityAndTheMinimapWithItsRoute) {
    Driving d;
    ASSERT_EQ(d.engine.log().count_errors(), 0u) << d.engine.log().entries().back().text;
    const Image frame = renderer().render(d.engine, kW, kH);
    save_output(frame, "drive_chase_view");
    EXPECT_GT(distinct_colours(frame), 300) << "a street of buildings, not a flat frame";
    // The yellow bus in the lower middle of the view.
    EXPECT_GT(count_near(frame, {440, 80, 400, 300}, {0.95f, 0.75f, 0.1f, 1}, 90), 3000);
    // The minimap: the route's blue and the bus arrow's yellow inside its rectangle.
    const ui::Rect map = d.rect_of("Canvas/Minimap Frame/Minimap");
    const minimap::MinimapDisplay& display = d.display();
    ASSERT_FALSE(display.route_ribbon()->positions.empty()) << "a route to drive";
    EXPECT_GT(count_near(frame, map, display.routeColor, 40), 300);
    const ui::Rect centre{map.x + map.width / 2 - 15, map.y + map.height / 2 - 15, 30, 30};
    EXPECT_GT(count_near(frame, centre, display.markerColor, 60), 40);
    // The route and the arrow are on the map only, never in the street view.
    EXPECT_EQ(count_near(frame, {0, 0, map.x - 10, kH}, display.routeColor, 12), 0);
    const SceneStats stats = renderer().last_stats().scene;
    EXPECT_EQ(stats.target_cameras, 1);
    EXPECT_LT(stats.draw_calls, 120) << "the city is drawn in batches";
}

TEST(DrivingScreens, DriverViewLooksUpTheStreetFromTheSeat) {
    Driving d;
    const Image chase = renderer().render(d.engine, kW, kH);
    d.city.driving_camera->get_component<cameras::ChaseCamera>()->SwitchCamera();
    d.engine.step(1.0 / 60);
    const Image seat = renderer().render(d.engine, kW, kH);
    save_output(seat, "drive_driver_view");
    EXPECT_GT(distinct_colours(seat), 200);
    // Behind the bus its back fills the middle of the view; from the seat the street ahead
    // shows there, through the windscreen.
    const ui::Rect middle{560, 300, 160, 120};
    const Color yellow{0.95f, 0.75f, 0.1f, 1};
    EXPECT_GT(count_near(chase, middle, yellow, 60), 10000);
    EXPECT_LT(count_near(seat, middle, yellow, 60), 3000) << "only the centre line's dashes";
}

TEST(DrivingScreens, HeadingUpMapTurnsWithTheBus) {
    Driving d;
    minimap::MinimapDisplay& display = d.display();
    display.northUp = false;
    d.city.bus->transform().set_local_euler_angles({0, 90, 0});
    d.engine.step(1.0 / 60);
    const Image frame = renderer().render(d.engine, kW, kH);
    save_output(frame, "drive_minimap_heading_up");
    const ui::Rect map = d.rect_of("Canvas/Minimap Frame/Minimap");
    // The arrow points up the map: more of it above the centre than below.
    const float cx = map.x + map.width / 2, cy = map.y + map.height / 2;
    const int above = count_near(frame, {cx - 12, cy, 24, 14}, display.markerColor, 60);
    const int below = count_near(frame, {cx - 12, cy - 14, 24, 14}, display.markerColor, 60);
    EXPECT_GT(above, 0);
    EXPECT_GT(above + below, 40);
    EXPECT_NE(above, below);
}

}  // namespace
}  // namespace fb::render::testing
