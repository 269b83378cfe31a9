// Street views of the gameplay scene's city drawn through the offscreen GL driver and saved as
// test outputs (city_<place>.png) for people to look at; each must be a full picture, not a
// blank or flat frame.
#include <gtest/gtest.h>

#include "../../platform/render/render_test_support.h"
#include "app/classes.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"

namespace fb::render::testing {
namespace {

struct View {
    const char* name;
    Vec3 position, euler;
};

TEST(CityScreens, StreetViewsAreFullPictures) {
    window::OffscreenRenderer& r = renderer();
    register_all_classes();
    media::set_assets_dir(FAREBOX_SOURCE_ASSETS);
    MemoryStore store;
    Engine engine;
    engine.set_store(&store);
    engine.set_scene_source(std::make_unique<JsonSceneSource>(media::assets_dir()));
    ASSERT_TRUE(engine.load_scene("Gamescene"));
    engine.step(1.0 / 30);
    // The street alone: no driving screen, no introduction, the driving camera held by hand.
    for (const char* hide : {"Canvas", "CutScene_L1"}) {
        GameObject* o = engine.find(hide);
        ASSERT_NE(o, nullptr) << hide;
        o->set_active(false);
    }
    GameObject* camera = engine.find("DrivingCamera");
    ASSERT_NE(camera, nullptr);
    for (const auto& c : camera->components()) c->set_enabled(c->class_name() == "Camera");
    const View views[] = {
        {"main_street", {3, 3.6f, -128}, {5, 4, 0}}, {"side_street", {-82, 3.2f, -60}, {6, 0, 0}},
        {"bus_stop", {-28, 3.0f, 4}, {8, 221, 0}},   {"junction", {14, 5.0f, -14}, {12, 225, 0}},
        {"toll_plaza", {300, 4.5f, -6}, {8, 80, 0}}, {"fuel_station", {205, 4.0f, -2}, {8, 130, 0}},
        {"above", {-40, 140, -330}, {30, 30, 0}},
    };
    for (const View& v : views) {
        camera->transform().set_position(v.position);
        camera->transform().set_euler_angles(v.euler);
        const Image frame = r.render(engine, 1280, 720);
        save_output(frame, std::string("city_") + v.name);
        EXPECT_GT(distinct_colours(frame), 60) << v.name;
    }
    for (const auto& e : engine.log().entries())
        EXPECT_NE(e.level, Log::Level::Error) << e.text;  // every mesh and texture was found
}

}  // namespace
}  // namespace fb::render::testing
