// The physics demo scene drawn through the offscreen GL driver after its bodies have moved: the
// ball has dropped onto the ground, the cart has driven through the zone to the gate, and the
// ghost that ignores the ground has fallen out of sight. Saved beside the other test frames.
#include <gtest/gtest.h>

#include "app/classes.h"
#include "app/demo/physics_probe.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"
#include "render_test_support.h"

namespace fb::render::testing {
namespace {

constexpr int kW = 1280, kH = 720;

TEST(PhysicsScreen, BodiesAreDrawnWhereThePhysicsLeftThem) {
    MemoryStore store;
    Engine engine;
    register_all_classes();
    engine.set_store(&store);
    engine.set_scene_source(std::make_unique<JsonSceneSource>(media::assets_dir()));
    ASSERT_TRUE(engine.load_scene("physics_demo"));
    const Image before = renderer().render(engine, kW, kH);
    engine.find("Cart")->get_component<demo::PhysicsProbe>()->Push(8);
    for (int i = 0; i < 180; ++i) engine.step(1.0 / 60);
    ASSERT_EQ(engine.log().count_errors(), 0u) << engine.log().entries().back().text;
    ASSERT_TRUE(engine.log().contains("Cart: collision enter Gate (Gate)"));
    const Image after = renderer().render(engine, kW, kH);
    save_output(before, "physics_demo_start");
    save_output(after, "physics_demo_after_3s");
    EXPECT_GT(distinct_colours(after), 40) << "ground, houses, gate, cart and ball, lit";
    const Color red{0.82f, 0.25f, 0.19f, 1}, blue{0.19f, 0.44f, 0.82f, 1},
        ghost{0.88f, 0.88f, 1, 1};
    const ui::Rect all{0, 0, kW, kH};
    EXPECT_GT(count_near(after, all, red, 70), 500) << "the cart in view";
    EXPECT_GT(count_near(after, all, blue, 70), 50) << "the ball on the ground";
    EXPECT_GT(count_near(before, all, ghost, 40), count_near(after, all, ghost, 40) + 50)
        << "the ghost fell through the ground and out of sight";
}

}  // namespace
}  // namespace fb::render::testing
