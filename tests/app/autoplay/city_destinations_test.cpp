// The driver in the city with each bus and each set of controls: one drive after another from
// where the last one ended, to seeded random points on the road graph, each reached within 3 m
// as a player would get there: driven the whole way (never put anywhere), never farther in a
// frame than its speed allows, on its wheels, and never into a building.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <sstream>

#include "app/autoplay/driver.h"
#include "platform/minimap/road_graph.h"
#include "platform/minimap/route.h"
#include "platform/physics/colliders.h"
#include "tests/app/autoplay/drive_cases.h"
#include "tests/platform/vehicle/vehicle_scene.h"

namespace fb::autoplay {
namespace {

using vehicle::testing::VehicleScene;

// A rectangle on the ground: its corners in order round it (x, z).
using Footprint = std::array<Vec2, 4>;

Footprint footprint(const glm::mat4& world, Vec3 center, Vec3 size) {
    Footprint f;
    const Vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 p = world * glm::vec4(center.x + corners[i].x * size.x, center.y,
                                              center.z + corners[i].y * size.z, 1);
        f[static_cast<std::size_t>(i)] = {p.x, p.z};
    }
    return f;
}

// Two rectangles overlap unless one of their four edge directions separates them.
bool overlap(const Footprint& a, const Footprint& b) {
    for (const Footprint* f : {&a, &b})
        for (std::size_t i = 0; i < 2; ++i) {
            const Vec2 e = (*f)[i + 1] - (*f)[i];
            const Vec2 axis{-e.y, e.x};
            float amin = 1e9f, amax = -1e9f, bmin = 1e9f, bmax = -1e9f;
            for (const Vec2& p : a)
                amin = std::min(amin, glm::dot(p, axis)), amax = std::max(amax, glm::dot(p, axis));
            for (const Vec2& p : b)
                bmin = std::min(bmin, glm::dot(p, axis)), bmax = std::max(bmax, glm::dot(p, axis));
            if (amax < bmin || bmax < amin) return false;
        }
    return true;
}

// The walls of every building of the city's blocks, as they stand in the scene.
std::vector<Footprint> buildings(Engine& engine) {
    std::vector<Footprint> out;
    GameObject* blocks = engine.find("City/Blocks");
    if (!blocks) return out;
    for (const auto& block : blocks->children())
        if (GameObject* group = block->find_child("Buildings"))
            for (const auto& building : group->children())
                if (GameObject* walls = building->find_child("Walls"))
                    out.push_back(footprint(walls->transform().world_matrix(), Vec3(0), Vec3(1)));
    return out;
}

constexpr int kDrives = 20;

class CityDestinations : public VehicleScene,
                         public ::testing::WithParamInterface<testing::DriveCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine.load_scene("drive_city"));
        frames(30);
        route = minimap::MinimapRoute::instance.get();
        ASSERT_TRUE(route && route->graph());
        houses = buildings(engine);
        ASSERT_FALSE(houses.empty());
    }

    /// A random point on a road, weighted by the roads' lengths, 60 to 600 m along the roads
    /// from `from`.
    Vec3 random_destination(std::mt19937& rng, Vec3 from) {
        const minimap::RoadGraph& g = *route->graph();
        std::vector<double> lengths;
        for (std::size_t r = 0; r < g.roads().size(); ++r) lengths.push_back(g.road_length(r));
        std::discrete_distribution<std::size_t> road(lengths.begin(), lengths.end());
        std::uniform_real_distribution<float> along(0, 1);
        for (;;) {
            const minimap::Road& r = g.roads()[road(rng)];
            const Vec3 a = g.nodes()[r.from].position, b = g.nodes()[r.to].position;
            const Vec3 p = a + (b - a) * along(rng);
            const auto way = g.shortest_path(from, p);
            const float length = minimap::path_length(way);
            if (!way.empty() && length >= 60 && length <= 600) return p;
        }
    }

    /// Drives the bus to `to` and checks the drive as a whole.
    void drive_once(vehicle::VehicleController& bus, Vec3 to, int drive) {
        DriverOptions o;
        o.destination = std::to_string(to.x) + "," + std::to_string(to.z);
        o.bus = GetParam().bus;
        o.mode = GetParam().mode;
        o.timeout = 300;
        const double odometer_before = bus.odometer();
        const int placed_before = bus.placed_count();
        auto* body = bus.game_object().get_component<physics::BoxCollider>();
        ASSERT_NE(body, nullptr);
        int frames_run = 0, grounded = 0, jumps = 0, in_buildings = 0;
        Vec3 last = bus.transform().position();
        Vec3 route_end{0};
        std::ostringstream events;
        const int code = drive_to(
            engine, o,
            [&] {
                if (frames_run == 0)  // where the route the driver set out on ends
                    route_end = route->waypoints().empty() ? to : route->waypoints().back();
                frames(1);
                ++frames_run;
                const Vec3 now = bus.transform().position();
                const float allowed = testing::frame_step_allowed(bus);
                jumps += glm::distance(now, last) > allowed ? 1 : 0;
                last = now;
                grounded += bus.wheels_on_ground() == bus.wheel_count() ? 1 : 0;
                const Footprint bus_box =
                    footprint(bus.transform().world_matrix(), body->center, body->size);
                for (const Footprint& h : houses)
                    if (overlap(bus_box, h)) {
                        ++in_buildings;
                        break;
                    }
            },
            events);
        SCOPED_TRACE("drive " + std::to_string(drive) + " to " + o.destination + "\n" +
                     events.str());
        ASSERT_EQ(code, 0) << "arrived";
        // The length of the way it set out on: the route through its lane, corners rounded.
        const auto start = nlohmann::json::parse(events.str().substr(0, events.str().find('\n')));
        ASSERT_EQ(start.value("event", ""), "start");
        const double route_length = start.value("route_length", 0.0);
        const Vec3 end = bus.transform().position();
        EXPECT_LE(glm::distance(Vec2(end.x, end.z), Vec2(route_end.x, route_end.z)), 3)
            << "stopped at the route's end";
        EXPECT_GE(bus.odometer() - odometer_before, 0.95 * route_length)
            << "driven the length of the route";
        EXPECT_EQ(bus.placed_count(), placed_before) << "driven there, never put there";
        EXPECT_EQ(jumps, 0) << "no frame farther than its speed allows";
        EXPECT_GE(grounded, frames_run * 95 / 100) << "wheels on the ground";
        EXPECT_EQ(in_buildings, 0) << "frames with the bus inside a building";
    }

    const minimap::MinimapRoute* route = nullptr;
    std::vector<Footprint> houses;
};

TEST_P(CityDestinations, ReachesRandomPointsOnTheRoads) {
    vehicle::VehicleController& bus = this->bus(GetParam().bus);
    EXPECT_LE(bus.placed_count(), 1) << "placed once, at the start";
    std::mt19937 rng(1000 + 10 * GetParam().bus + static_cast<int>(GetParam().mode));
    for (int drive = 0; drive < kDrives; ++drive) {
        const Vec3 to = random_destination(rng, bus.transform().position());
        drive_once(bus, to, drive);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    int markers = 0;
    for (const GameObject* root : engine.roots()) markers += root->name() == "DriveTo" ? 1 : 0;
    EXPECT_EQ(markers, 1) << "one destination marker, moved for each drive";
}

INSTANTIATE_TEST_SUITE_P(BusesAndControls, CityDestinations,
                         ::testing::ValuesIn(testing::every_bus_and_mode()), testing::case_name);

}  // namespace
}  // namespace fb::autoplay
