// The driver on open ground: with each bus and each set of controls it reaches seeded random
// destinations as a player would, frame by frame within what its speed allows, on its wheels;
// with a wall across the way it never arrives and gives up at its timeout.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "app/autoplay/driver.h"
#include "platform/core/engine.h"
#include "tests/app/autoplay/drive_cases.h"
#include "tests/platform/vehicle/vehicle_scene.h"

namespace fb::autoplay {
namespace {

using testing::DriveCase;
using vehicle::testing::VehicleScene;

class Drive : public VehicleScene, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(Drive, ReachesRandomDestinationsThroughThePlayersControls) {
    // The seed comes from the bus and the mode, so a case repeats its destinations on every run;
    // bus 1 starts from 17 plus the mode's number. The standard leaves the distributions'
    // algorithm open, so another standard library may give other points.
    std::mt19937 rng(7 + GetParam().bus * 10 + static_cast<int>(GetParam().mode));
    // 2.4 radians is about 137 degrees to either side: a destination may lie behind the bus, but
    // not straight behind it.
    std::uniform_real_distribution<float> angle(-2.4f, 2.4f), range(25, 90);
    for (int trip = 0; trip < 3; ++trip) {
        // Fetched anew for each trip, because the number of live buses can change between trips: a
        // single one is taken as it is, otherwise the case's number is the index.
        const auto buses = vehicle::live_vehicles(engine);
        const vehicle::VehicleController& bus =
            buses.size() == 1 ? *buses[0] : *buses[static_cast<std::size_t>(GetParam().bus)];
        // Each trip sets out from where the last one ended.
        const Vec3 from = bus.transform().position();
        const Vec3 heading = bus.transform().rotation() * Vec3(0, 0, 1);
        // With x before z, atan2 measures the angle from +z toward +x, which fits the sine for x
        // and the cosine for z below. A bus facing +x has the angle pi/2, so with no turn and a
        // range of 50 the point lies 50 m along +x.
        const float a = std::atan2(heading.x, heading.z) + angle(rng), r = range(rng);
        const Vec3 to = from + Vec3(std::sin(a), 0, std::cos(a)) * r;
        DriverOptions o;
        o.destination = std::to_string(to.x) + "," + std::to_string(to.z);
        o.bus = GetParam().bus;
        o.mode = GetParam().mode;
        o.timeout = 180;

        // The odometer runs on from trip to trip, so each trip is measured as a difference.
        const double odometer_before = bus.odometer();
        int frames_run = 0, grounded = 0;
        Vec3 last = from;
        std::ostringstream events;
        const int code = drive_to(
            engine, o,
            [&] {
                frames(1);
                ++frames_run;
                const Vec3 now = bus.transform().position();
                const float allowed = testing::frame_step_allowed(bus);
                EXPECT_LE(glm::distance(now, last), allowed) << "a jump, not a drive";
                last = now;
                grounded += bus.wheels_on_ground() == bus.wheel_count() ? 1 : 0;
            },
            events);
        SCOPED_TRACE(events.str());
        ASSERT_EQ(code, 0) << "trip " << trip << " to " << o.destination;
        // Measured on the ground plane, from the position after the last frame the callback ran.
        EXPECT_LE(glm::distance(Vec3(to.x, 0, to.z), Vec3(last.x, 0, last.z)), 3);
        // The straight line is the shortest way there, so turning round only adds to the distance
        // driven. For a point 60 m off, at least 0.95 * 57 = 54.15 m is asked for.
        EXPECT_GE(bus.odometer() - odometer_before, 0.95 * (glm::distance(from, to) - 3));
        EXPECT_GE(grounded, frames_run * 95 / 100) << "wheels on the ground";
        EXPECT_EQ(bus.placed_count(), 0) << "driven there, never put there";
    }
}

INSTANTIATE_TEST_SUITE_P(BusesAndControls, Drive, ::testing::ValuesIn(testing::every_bus_and_mode()),
                         testing::case_name);

using Blocked = VehicleScene;

TEST_F(Blocked, AWallAcrossTheWayMeansItNeverArrivesAndGivesUp) {
    engine.find("Wall")->set_active(true);
    DriverOptions o;
    o.destination = "0,80";
    o.bus = 0;
    o.mode = DriverMode::Keyboard;
    o.timeout = 60;
    std::ostringstream events;
    const int code = drive_to(
        engine, o, [&] { frames(1); }, events);
    // The result tells the endings apart: 0 for arrived, 1 for the timeout here, 2 for a
    // destination that is refused.
    EXPECT_EQ(code, 1) << events.str();
    // Searches the raw text, so a space after the colon in the driver's output would break this
    // check and the next.
    EXPECT_NE(events.str().find("\"event\":\"timeout\""), std::string::npos);
    EXPECT_NE(events.str().find("\"event\":\"backing_up\""), std::string::npos)
        << "it tried backing up when it was stuck";
    EXPECT_LT(bus(0).transform().position().z, 40) << "never through the wall";
}

TEST_F(Blocked, ADestinationThatIsNeitherAPathNorAPointIsRefused) {
    DriverOptions o;
    // Has the comma of a point, but its two parts are not numbers, and it names no object either.
    o.destination = "north,ish";
    std::ostringstream events;
    EXPECT_EQ(drive_to(
                  engine, o, [&] { frames(1); }, events),
              2);
    EXPECT_NE(events.str().find("neither an object path nor X,Z"), std::string::npos);
}

}  // namespace
}  // namespace fb::autoplay
