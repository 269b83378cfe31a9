// Static batches (many scenery meshes merged into a few draws that look the same) and line
// ribbons (a band through points, on the ground).
#include <gtest/gtest.h>

#include "platform/media/line_ribbon.h"
#include "platform/media/mesh_data.h"
#include "platform/media/static_batch.h"
#include "render_test_support.h"

namespace fb::render::testing {
namespace {

// Renders small scenes off screen and compares the pictures and the renderer's counters, so that
// merging is held to two promises: fewer draws and the same image. Batches take and drop members
// during engine.step, so the tests step between a change and its check. last_stats() describes the
// latest render only and is read before the next one. The ribbon tests check the built mesh first,
// then its picture seen from above.
constexpr int kW = 1280, kH = 720;
const Color kBackground{0.1f, 0.1f, 0.3f, 1};

/// A 20×20 block city under one root, seen from above and to the side.
struct City : Scene {
    GameObject* root = nullptr;
    media::StaticBatch* batch = nullptr;
    explicit City(bool batched, bool drawn = true) {
        // Set before the step at the end, because that step is when a batch takes its members;
        // with drawing off it takes none.
        engine.set_frames_drawn(drawn);
        camera({0, 60, -90}, {35, 0, 0}, kBackground);
        sun({50, 30, 0});
        root = &engine.create_object("City");
        for (int x = 0; x < 20; ++x)
            for (int z = 0; z < 20; ++z) {
                GameObject& b = root->add_child(
                    engine.make_detached("B" + std::to_string(x) + "_" + std::to_string(z)));
                // Centres run from -76 to 76 in x and z. B10_10 stands at (4, 2, 4), since (70 +
                // 30) % 5 is 0, and is 4 + 20 % 6 = 6 tall.
                b.transform().set_local_position(
                    {x * 8.0f - 76, 2 + (x * 7 + z * 3) % 5, z * 8.0f - 76});
                b.transform().set_local_scale({5, 4 + (x + z) % 6, 5});
                auto* r = b.add_component<media::MeshRenderer>();
                r->mesh = "cube";
                // Each block has its own colour, so a merged draw has to carry colour per block to
                // look the same.
                r->color = {0.5f + 0.02f * x, 0.4f + 0.02f * z, 0.6f, 1};
                // A checkerboard of two textures, 200 blocks each, so one draw cannot cover the
                // whole city.
                r->texture = (x + z) % 2 ? "grid" : "";
            }
        // Added after the blocks, so the first step finds all 400 in place.
        if (batched) batch = root->add_component<media::StaticBatch>();
        engine.step(1.0 / 60);
    }
};

// Counts pixels in which red, green or blue differs by more than `tolerance`; alpha is ignored.
// The size of `a` drives the loop, so `b` must be at least as large.
int differing_pixels(const Image& a, const Image& b, int tolerance) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        for (int ch = 0; ch < 3; ++ch)
            if (std::abs(a.rgba[i + ch] - b.rgba[i + ch]) > tolerance) {
                // One channel is enough; leaving the loop here keeps a pixel from counting up to
                // three times.
                ++n;
                break;
            }
    return n;
}

TEST(StaticBatch, DrawsTheSamePictureWithFarFewerDrawCalls) {
    City plain(false), batched(true);
    const Image one_by_one = renderer().render(plain.engine, kW, kH);
    const int plain_draws = renderer().last_stats().scene.draw_calls;
    // A block is either drawn or culled, so the two add up to 20 × 20.
    EXPECT_EQ(plain_draws + renderer().last_stats().scene.culled, 400);
    const Image merged = renderer().render(batched.engine, kW, kH);
    const int batched_draws = renderer().last_stats().scene.draw_calls;
    save_output(merged, "static_batch_city");
    EXPECT_GT(plain_draws, 300);
    EXPECT_EQ(batched.batch->batched_count(), 400);
    // Two textures over a 160 m square in 100 m cells: at most 2 × 4 groups.
    EXPECT_LE(batched_draws, 8);
    // At most 1843 of the 921600 pixels may differ, which leaves room for rounding along edges but
    // not for a lost block.
    EXPECT_LE(differing_pixels(one_by_one, merged, 6), kW * kH / 500)
        << "merging must not change what is seen";
}

TEST(StaticBatch, FollowsAMemberThatIsHiddenRecolouredOrShownAgain) {
    City city(true);
    GameObject& block = *city.engine.find("City/B10_10");
    auto* r = block.get_component<media::MeshRenderer>();
    const Image before = renderer().render(city.engine, kW, kH);

    block.set_active(false);
    city.engine.step(1.0 / 60);
    const Image hidden = renderer().render(city.engine, kW, kH);
    // Hiding takes effect in a single step, unlike a new colour, which is given four below.
    EXPECT_EQ(city.batch->batched_count(), 399);
    EXPECT_GT(differing_pixels(before, hidden, 10), 200);

    block.set_active(true);
    r->color = {1, 0, 0, 1};
    // Shown at once; the new colour within the few frames the batch takes to look at it.
    for (int i = 0; i < 4; ++i) city.engine.step(1.0 / 60);
    const Image red = renderer().render(city.engine, kW, kH);
    EXPECT_EQ(city.batch->batched_count(), 400);
    EXPECT_GT(differing_pixels(before, red, 10), 200);

    // The same expression City uses for x = z = 10, so the colour returns exactly and the picture
    // must match the first one.
    r->color = {0.5f + 0.02f * 10, 0.4f + 0.02f * 10, 0.6f, 1};
    for (int i = 0; i < 4; ++i) city.engine.step(1.0 / 60);
    EXPECT_LE(differing_pixels(before, renderer().render(city.engine, kW, kH), 6), 50);
}

TEST(StaticBatch, LetsGoOfDrawnVerticesAndMakesThemAgainForAnotherRenderer) {
    City city(true);
    const Image first = renderer().render(city.engine, kW, kH);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(city.batch->groups().empty());
    for (const auto& g : city.batch->groups()) {
        EXPECT_TRUE(g.released) << "on the GPU now: the merged vertices are not kept";
        EXPECT_TRUE(g.mesh.vertices.empty());
        EXPECT_LT(g.mesh.bounds_min.x, g.mesh.bounds_max.x) << "bounds stay for culling";
    }
    // A renderer with its own GPU copies (another context) gets the vertices made again.
    std::string error;
    auto other = window::OffscreenRenderer::create(error);
    ASSERT_TRUE(other) << error;
    // Tolerance 0 and no differing pixels: the remade vertices must give an identical picture.
    EXPECT_LE(differing_pixels(first, other->render(city.engine, kW, kH), 0), 0);
    // A change after the release still reaches the picture.
    city.engine.find("City/B10_10")->set_active(false);
    // The merged vertices are gone by now, so the batch has to build them again without the hidden
    // block.
    city.engine.step(1.0 / 60);
    EXPECT_GT(differing_pixels(first, renderer().render(city.engine, kW, kH), 10), 200);
    EXPECT_EQ(city.batch->batched_count(), 399);
}

TEST(StaticBatch, LeavesTransparentMembersAndADisabledBatchToDrawOnTheirOwn) {
    City city(true);
    auto* glass = city.engine.find("City/B3_3")->get_component<media::MeshRenderer>();
    // Alpha below 1 makes the block transparent, which bars it from the batch; the steps give the
    // batch time to notice.
    glass->color.a = 0.5f;
    for (int i = 0; i < 4; ++i) city.engine.step(1.0 / 60);
    EXPECT_EQ(city.batch->batched_count(), 399);
    EXPECT_FALSE(glass->in_static_batch());

    city.batch->set_enabled(false);
    renderer().render(city.engine, kW, kH);
    const SceneStats stats = renderer().last_stats().scene;
    // No step lies between disabling and rendering, so the members must go back to their own draws
    // at once, the glass block included.
    EXPECT_EQ(stats.draw_calls + stats.culled, 400);
    EXPECT_GT(stats.draw_calls, 300);
}

TEST(StaticBatch, KeepsNoWatchWhileNothingDrawsTheFramesAndTakesItsMembersOnceSomethingDoes) {
    City city(true, /*drawn=*/false);
    // As many steps as a colour change is given elsewhere, to show that time alone does not fill
    // the batch.
    for (int i = 0; i < 4; ++i) city.engine.step(1.0 / 60);
    EXPECT_EQ(city.batch->batched_count(), 0);
    EXPECT_TRUE(city.batch->groups().empty());
    auto* r = city.engine.find("City/B10_10")->get_component<media::MeshRenderer>();
    EXPECT_FALSE(r->in_static_batch()) << "with no batch it draws on its own";

    city.engine.set_frames_drawn(true);  // a headless session asked for a picture
    city.engine.step(1.0 / 60);
    EXPECT_EQ(city.batch->batched_count(), 400);
    EXPECT_TRUE(r->in_static_batch());
}

/// Something with per-frame steps that swings its object (as an animator lifts a barrier).
class Swing : public Behaviour {
  public:
    // A quarter turn per second, which is 1.5° in a step of 1/60 s.
    void update() override { transform().rotate({0, 90.0f * engine().delta_time(), 0}); }
};

TEST(StaticBatch, LeavesOutWhatAnAnimatorOrABehaviourMayMove) {
    ClassRegistry::global().add<Swing>("TestSwing");
    City city(false);
    GameObject& pivot = city.root->add_child(city.engine.make_detached("Barrier Pivot"));
    pivot.add_component<Swing>();
    // The moving behaviour sits on the parent, so the batch must look at a renderer's ancestors as
    // well as its own object.
    GameObject& arm = pivot.add_child(city.engine.make_detached("Arm"));
    arm.transform().set_local_position({3, 0, 0});
    auto* bar = arm.add_component<media::MeshRenderer>();
    auto* batch = city.root->add_component<media::StaticBatch>();
    city.engine.step(1.0 / 60);
    EXPECT_EQ(batch->batched_count(), 400);
    EXPECT_FALSE(bar->in_static_batch());
    // It swings on, drawn on its own.
    const Vec3 before = arm.transform().position();
    for (int i = 0; i < 30; ++i) city.engine.step(1.0 / 60);
    // Half a second turns the pivot 45°; at 3 m out the arm moves 2 × 3 × sin 22.5° ≈ 2.3 m.
    EXPECT_GT(glm::length(arm.transform().position() - before), 1);
    renderer().render(city.engine, kW, kH);
    const SceneStats stats = renderer().last_stats().scene;
    EXPECT_LE(stats.draw_calls, 9) << "the eight groups and the arm";
}

TEST(StaticBatch, ABatchInsideAnotherKeepsItsOwnMembersAndEachIsDrawnOnce) {
    City city(false);
    // A district of 100 more blocks beside the city merges itself.
    GameObject& district = city.root->add_child(city.engine.make_detached("District"));
    for (int i = 0; i < 100; ++i) {
        GameObject& b = district.add_child(city.engine.make_detached("D" + std::to_string(i)));
        // Ten columns by ten rows starting at z = 90, clear of the city's last row at 76. Block 37
        // lands at x = 20, z = 114.
        b.transform().set_local_position({(i % 10) * 8.0f - 36, 2, 90.0f + (i / 10) * 8.0f});
        b.transform().set_local_scale({5, 4, 5});
        b.add_component<media::MeshRenderer>()->mesh = "cube";
    }
    auto* inner = district.add_component<media::StaticBatch>();
    auto* outer = city.root->add_component<media::StaticBatch>();
    city.engine.step(1.0 / 60);
    EXPECT_EQ(inner->batched_count(), 100);
    EXPECT_EQ(outer->batched_count(), 400);
    int triangles = 0;
    for (const auto* batch : {inner, outer})
        for (const auto& g : batch->groups())
            triangles += static_cast<int>(g.mesh.indices.size() / 3);
    // Read before any render, while the groups still hold their merged data. If the outer batch
    // took the district too, the sum would be 600 × 12.
    EXPECT_EQ(triangles, 500 * 12) << "each block's twelve triangles once";
}

TEST(MergedDraws, SmallMeshesDrawnTogetherLookAsTheyDoOneByOne) {
    Scene s;
    s.camera({0, 12, -26}, {25, 0, 0}, kBackground);
    s.sun({50, 30, 0});
    s.mesh("plane", {0, 0, 0}, {0.5f, 0.6f, 0.4f, 1}, {4, 1, 4}).texture = "grid";
    for (int i = 0; i < 48; ++i) {
        // Eight columns by six rows, 4 m apart: block 13 is in column 5, row 1, at x = 6, z = -4.
        const float x = static_cast<float>(i % 8) * 4 - 14, z = static_cast<float>(i / 8) * 4 - 8;
        const char* kind = i % 3 == 0 ? "cylinder" : (i % 3 == 1 ? "cube" : "sphere");
        // Some mirrored (their faces must stay outward), some textured, some glowing.
        const Vec3 scale{i % 4 == 0 ? -1.5f : 1.5f, 1.0f + static_cast<float>(i % 5) * 0.4f, 1.5f};
        auto& r = s.mesh(kind, {x, 1.2f, z}, {0.3f + 0.014f * i, 0.8f - 0.01f * i, 0.5f, 1}, scale);
        r.game_object().transform().set_local_euler_angles({0, 11.0f * i, 0});
        if (i % 2) r.texture = "grid";
        if (i % 7 == 0) r.emission = 0.8f;
        // A blob shadow under each, and a pane of glass in front of some.
        s.mesh("plane", {x, 0.02f, z}, {0, 0, 0, 0.3f}, {0.25f, 1, 0.25f});
        if (i % 9 == 0) s.mesh("cube", {x, 1.5f, z - 1.6f}, {0.6f, 0.8f, 1, 0.4f}, {2, 2, 0.1f});
    }
    s.engine.step(1.0 / 60);
    // The switch belongs to the shared renderer and outlasts this scene, so it is turned on again
    // below.
    renderer().frame().scene().set_merging(false);
    const Image one_by_one = renderer().render(s.engine, kW, kH);
    const SceneStats alone = renderer().last_stats().scene;
    renderer().frame().scene().set_merging(true);
    const Image merged = renderer().render(s.engine, kW, kH);
    const SceneStats together = renderer().last_stats().scene;
    save_output(merged, "merged_small_meshes");
    EXPECT_EQ(alone.gl_draws, alone.draw_calls);
    EXPECT_EQ(together.draw_calls, alone.draw_calls) << "every mesh is still drawn";
    // The scene has 103 meshes: the ground, 48 shapes, 48 shadows and 6 panes.
    EXPECT_GT(alone.draw_calls, 100);
    // Two textures by two glows, the shadows, and the six panes of glass on their own.
    EXPECT_LE(together.gl_draws, 4 + 1 + 6 + 1);
    EXPECT_LE(differing_pixels(one_by_one, merged, 6), kW * kH / 1000)
        << "merging must not change what is seen";
}

TEST(LineRibbon, IsABandOfItsWidthThroughThePointsWithBoundedCorners) {
    Scene s;
    auto* ribbon = s.engine.create_object("Route").add_component<media::LineRibbon>();
    ribbon->width = 2;
    ribbon->lift = 0.1f;
    // The last point is only a millimetre from the one before and counts as a repeat too.
    ribbon->set_points({{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {10, 0, 10}, {10, 0, 10.001f}});
    media::MeshData mesh;
    ribbon->build_mesh(mesh);
    // Repeated points are dropped: three points, two vertices each, two quads.
    ASSERT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(mesh.indices.size(), 12u);
    EXPECT_FLOAT_EQ(glm::length(mesh.vertices[0].position - mesh.vertices[1].position), 2);
    EXPECT_FLOAT_EQ(mesh.vertices[0].position.y, 0.1f);
    // The corner is mitred: longer than the width, never past twice it.
    const float corner = glm::length(mesh.vertices[2].position - mesh.vertices[3].position);
    // A right-angle corner measures width / cos 45° = 2 × 1.414.
    EXPECT_NEAR(corner, 2 * std::sqrt(2.0f), 1e-4);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vec3 a = mesh.vertices[mesh.indices[i]].position,
                   b = mesh.vertices[mesh.indices[i + 1]].position,
                   c = mesh.vertices[mesh.indices[i + 2]].position;
        EXPECT_GT(glm::cross(b - a, c - a).y, 0) << "every face turns up";
    }
    // A hairpin does not spike out.
    ribbon->set_points({{0, 0, 0}, {0, 0, 10}, {0.1f, 0, 0}});
    ribbon->build_mesh(mesh);
    ASSERT_EQ(mesh.vertices.size(), 6u);
    EXPECT_LE(glm::length(mesh.vertices[2].position - mesh.vertices[3].position), 4.0001f);
    // Too few points or no width: nothing.
    ribbon->set_points({{1, 0, 1}});
    ribbon->build_mesh(mesh);
    // The same mesh held six vertices a moment ago, so build_mesh must clear it even when it has
    // nothing to add.
    EXPECT_TRUE(mesh.vertices.empty());
}

TEST(LineRibbon, IsDrawnOnTheGroundAndRedrawnWhenItsPointsChange) {
    Scene s;
    media::Camera& cam = s.camera({0, 50, 0}, {90, 0, 0}, kBackground);
    cam.orthographic = true;
    cam.orthographicSize = 20;
    s.sun({50, 30, 0});
    auto* ribbon = s.engine.create_object("Route").add_component<media::LineRibbon>();
    ribbon->width = 2;
    ribbon->color = {1, 0.6f, 0, 1};
    ribbon->set_points({{-15, 0, 0}, {0, 0, 0}, {0, 0, 15}});
    const Image frame = renderer().render(s.engine, kW, kH);
    save_output(frame, "line_ribbon_from_above");
    // 20 m is 360 pixels: the band runs from the centre to the left and up (north).
    const float px = kH / 40.0f;
    // With 18 pixels to a metre, this strip covers 10 m to 2 m left of the centre. It is 4 pixels
    // high inside a 36-pixel band, so edges do not matter.
    EXPECT_GT(share_differing(frame, {kW / 2 - 10 * px, kH / 2 - 2, 8 * px, 4}, kBackground, 10),
              0.9);
    EXPECT_GT(share_differing(frame, {kW / 2 - 2, kH / 2 + 2 * px, 4, 8 * px}, kBackground, 10),
              0.9);
    // Nothing runs to the right yet; the same strip must fill after the points change.
    EXPECT_LT(share_differing(frame, {kW / 2 + 3 * px, kH / 2 - 2, 8 * px, 4}, kBackground, 10),
              0.01);

    ribbon->set_points({{0, 0, 0}, {15, 0, 0}});
    // Rendered without a step in between, so drawing alone has to pick up the new points.
    const Image moved = renderer().render(s.engine, kW, kH);
    EXPECT_GT(share_differing(moved, {kW / 2 + 3 * px, kH / 2 - 2, 8 * px, 4}, kBackground, 10),
              0.9);
    // The old band must be gone, not merely joined by the new one.
    EXPECT_LT(share_differing(moved, {kW / 2 - 10 * px, kH / 2 - 2, 8 * px, 4}, kBackground, 10),
              0.01);
}

}  // namespace
}  // namespace fb::render::testing
