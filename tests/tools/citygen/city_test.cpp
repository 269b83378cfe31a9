// The city as the gameplay scene has it: the committed files are what the generator writes from
// the road graph, no building or booth stands on a carriageway, the scene loads with the city
// in it, and the toll barriers lift when their animators are switched on.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/classes.h"
#include "platform/anim/animator.h"
#include "platform/media/assets.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"
#include "tools/citygen/city_generator.h"

namespace fb::citygen {
namespace {

minimap::RoadGraph city_graph() {
    media::set_assets_dir(FAREBOX_SOURCE_ASSETS);
    std::string error;
    auto g = minimap::RoadGraph::load("city", error);
    EXPECT_TRUE(g) << error;
    return g ? *g : minimap::RoadGraph{};
}

TEST(City, CommittedFilesAreWhatTheGeneratorWrites) {
    const City city = generate_city(city_graph(), Options{});
    ASSERT_TRUE(city.files.count("templates/city.json"));
    for (const auto& [path, bytes] : city.files) {
        std::ifstream in(std::filesystem::path(FAREBOX_SOURCE_ASSETS) / path, std::ios::binary);
        std::ostringstream have;
        have << in.rdbuf();
        EXPECT_TRUE(have.str() == bytes)
            << "assets/" << path << " is out of date: run build/citygen";
    }
}

TEST(City, NothingSolidStandsOnACarriageway) {
    const minimap::RoadGraph g = city_graph();
    const City city = generate_city(g, Options{});
    ASSERT_GT(city.solids.size(), 100u);
    for (const Footprint& f : city.solids) {
        // Sample the footprint's corners, edges and middle: none may be nearer a road's centre
        // line than half its width.
        for (float u : {-1.0f, 0.0f, 1.0f})
            for (float v : {-1.0f, 0.0f, 1.0f}) {
                const Vec3 p(f.centre.x + u * f.half.x, 0, f.centre.y + v * f.half.y);
                const auto on = g.nearest(p);
                ASSERT_TRUE(on);
                const float dist = glm::length(Vec2(p.x - on->position.x, p.z - on->position.z));
                // The toll booths stand in the plaza between its lanes, clear of the middle
                // lane that the route runs along.
                const bool booth = f.name.rfind("TollPlaza/", 0) == 0;
                // Kerbs may touch a carriageway's edge, never cross it.
                EXPECT_GE(dist, booth ? 2.4f : g.roads()[on->road].width / 2 - 0.01f) << f.name;
            }
    }
}

struct Game {
    MemoryStore store;
    Engine engine;
    Game() {
        register_all_classes();
        media::set_assets_dir(FAREBOX_SOURCE_ASSETS);
        engine.set_store(&store);
        engine.set_scene_source(std::make_unique<JsonSceneSource>(media::assets_dir()));
    }
};

TEST(City, GamesceneLoadsWithTheCityAndItsPlaces) {
    Game game;
    ASSERT_TRUE(game.engine.load_scene("Gamescene"));
    for (const char* path : {"City/Roads", "City/Blocks/Block1/Pavement",
                             "City/BusStops/Stop1/Sign", "City/TollPlaza/Gate/Barrier1/Pivot/Bar",
                             "City/FuelStation/Pump1", "City/Land/Ground", "Levels/Level0/PickZone"})
        EXPECT_NE(game.engine.find(path), nullptr) << path;
}

TEST(City, TrafficDrivesRoundTheMainRoads) {
    Game game;
    ASSERT_TRUE(game.engine.load_scene("Gamescene"));
    GameObject* car = game.engine.find("City/Traffic/Car1");
    ASSERT_NE(car, nullptr);
    game.engine.step(1.0 / 30);
    const Vec3 before = car->transform().position();
    for (int i = 0; i < 60; ++i) game.engine.step(1.0 / 30);
    const float moved = glm::length(car->transform().position() - before);
    EXPECT_GT(moved, 14.0f);  // 8 to 11 m/s for 2 s
    EXPECT_LT(moved, 23.0f);
}

TEST(City, TollBarriersLiftWhenTheirAnimatorsAreSwitchedOn) {
    Game game;
    ASSERT_TRUE(game.engine.load_scene("Gamescene"));
    GameObject* barrier = game.engine.find("City/TollPlaza/Gate/Barrier1");
    ASSERT_NE(barrier, nullptr);
    GameObject* bar = game.engine.find("City/TollPlaza/Gate/Barrier1/Pivot/Bar");
    auto* animator = barrier->get_component<anim::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(animator->enabled());
    const float down = bar->transform().position().y;
    for (int i = 0; i < 30; ++i) game.engine.step(1.0 / 30);
    EXPECT_FLOAT_EQ(bar->transform().position().y, down);  // closed until the toll is paid

    animator->set_enabled(true);
    for (int i = 0; i < 60; ++i) game.engine.step(1.0 / 30);
    // The bar's middle, 2.45 m out along the arm, rises as the arm turns up by 80 degrees.
    EXPECT_NEAR(bar->transform().position().y - down, 2.45f * std::sin(glm::radians(80.0f)), 0.05f);
}

TEST(City, StreetsAreDrivableAndBuildingsSolid) {
    Game game;
    ASSERT_TRUE(game.engine.load_scene("Gamescene"));
    game.engine.step(1.0 / 60);
    auto& world = physics::PhysicsWorld::of(game.engine);
    // Down onto the middle of a junction: the road surface.
    const auto road = world.raycast({0, 20, 0}, {0, -5, 0});
    ASSERT_TRUE(road);
    EXPECT_NEAR(road->point.y, 0, 0.05f);
    // Onto a pavement: a kerb above the road.
    const auto kerb = world.raycast({-40, 5, -110}, {-40, -5, -110});
    ASSERT_TRUE(kerb);
    EXPECT_NEAR(kerb->point.y, 0.15f, 0.02f);
    // Along a street at bumper height nothing stands in the carriageway; across the block,
    // a building's wall stops the ray at the building line.
    EXPECT_FALSE(world.raycast({-2, 1, -150}, {-2, 1, -90}));
    // The cars driving the main roads' outer lanes leave nothing solid where they started.
    EXPECT_FALSE(world.raycast({6, 1, -150}, {6, 1, 150}));
    EXPECT_FALSE(world.raycast({-150, 1, -6}, {150, 1, -6}));
    // The highway's centre line runs through the toll plaza's middle lane; its booths are
    // solid on either side.
    EXPECT_FALSE(world.raycast({170, 1, 0}, {470, 1, 0}));
    EXPECT_TRUE(world.raycast({170, 1, 3.7f}, {470, 1, 3.7f}));
    const auto wall = world.raycast({-40, 1, -160}, {-40, 1, -80});
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall->point.z, -160 + 4 + 4, 0.1f);  // kerb at 4 m, then the pavement's 4 m
    // Scenery is merged, so the world holds few objects however many buildings there are.
    const auto stats = world.stats();
    EXPECT_GT(stats.static_shapes, 300);
    EXPECT_LT(stats.static_objects, 20);
}

}  // namespace
}  // namespace fb::citygen
