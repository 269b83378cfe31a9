// The driver in the city, on the minimap's route over the road graph: in each set of controls it
// takes the bus along the streets to the bus stop, driving (never put there), on its wheels, and
// on the roads rather than through buildings.
#include <gtest/gtest.h>

#include <sstream>

#include "app/autoplay/driver.h"
#include "platform/minimap/route.h"
#include "tests/app/autoplay/drive_cases.h"
#include "tests/platform/vehicle/vehicle_scene.h"

namespace fb::autoplay {
namespace {

using vehicle::testing::VehicleScene;

struct CityCase {
    const char* name;
    DriverMode mode;
};

class CityDrive : public VehicleScene, public ::testing::WithParamInterface<CityCase> {};

TEST_P(CityDrive, TakesTheBusAlongTheStreetsToTheStop) {
    ASSERT_TRUE(engine.load_scene("drive_city"));
    frames(30);
    const minimap::MinimapRoute* route = minimap::MinimapRoute::instance.get();
    // Fatal, because the frame callback below uses the graph on every frame.
    ASSERT_TRUE(route && route->graph());
    vehicle::VehicleController& bus = this->bus(0);
    DriverOptions o;
    // An object's path in the scene; the driver takes a point written as X,Z as well.
    o.destination = "City/BusStops/Stop4";
    o.bus = 0;
    o.mode = GetParam().mode;
    o.timeout = 240;
    int frames_run = 0, grounded = 0;
    float off_road = 0;
    Vec3 last = bus.transform().position();
    std::ostringstream events;
    // The driver steers and the callback runs the frame, so the measurements are taken after each
    // step of the drive. A result of 0 means arrived.
    const int code = drive_to(
        engine, o,
        [&] {
            frames(1);
            ++frames_run;
            const Vec3 now = bus.transform().position();
            // At 10 m/s this is (10 + 2) / 60 * 1.5 = 0.3 m; for a standing bus it is still 0.05
            // m.
            const float allowed = testing::frame_step_allowed(bus);
            EXPECT_LE(glm::distance(now, last), allowed) << "a jump, not a drive";
            last = now;
            // A frame counts only when every wheel touches the ground.
            grounded += bus.wheels_on_ground() == bus.wheel_count() ? 1 : 0;
            // Both heights are set to 0, so only the distance across the ground counts, and the
            // largest over the whole drive is kept.
            if (const auto p = route->graph()->nearest(now))
                off_road = std::max(off_road, glm::distance(Vec3(p->position.x, 0, p->position.z),
                                                            Vec3(now.x, 0, now.z)));
        },
        events);
    SCOPED_TRACE(events.str());
    ASSERT_EQ(code, 0);
    // Rules out a short route, on which the checks below would prove little.
    EXPECT_GT(route->length(), 100);
    // The 3 m allow for stopping short and the 5 % for cutting corners: a route of 200 m asks for
    // at least 187.15 m.
    EXPECT_GE(bus.odometer(), 0.95 * (route->length() - 3)) << "driven the length of the route";
    // Integer arithmetic: of 1000 frames, 950 must have all wheels down, which leaves room for a
    // short bounce.
    EXPECT_GE(grounded, frames_run * 95 / 100) << "wheels on the ground";
    EXPECT_LT(off_road, 8) << "on the streets: the kerb is 4 m from the middle of the road";
    EXPECT_EQ(bus.placed_count(), 0) << "driven there, never put there";
}

INSTANTIATE_TEST_SUITE_P(Controls, CityDrive,
                         ::testing::Values(CityCase{"Touch", DriverMode::Touch},
                                           CityCase{"Wheel", DriverMode::Wheel},
                                           CityCase{"Tilt", DriverMode::Tilt},
                                           CityCase{"Keyboard", DriverMode::Keyboard}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace fb::autoplay
