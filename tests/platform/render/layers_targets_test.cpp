// What each camera draws: its culling mask's layers, its view volume and far clip plane, into
// the screen or into a render target that a RawImage shows in its rectangle.
#include <gtest/gtest.h>

#include "platform/media/layers.h"
#include "platform/render/frustum.h"
#include "platform/ui/raw_image.h"
#include "render_test_support.h"

namespace fb::render::testing {
namespace {

constexpr int kW = 1280, kH = 720;
const Color kBackground{0.1f, 0.1f, 0.3f, 1};
const Color kMagenta{1, 0, 1, 1};

/// Pixels of the frame inside `r` that are not the camera's background.
int drawn_pixels(const Image& frame, ui::Rect r, Color background = kBackground) {
    return static_cast<int>(share_differing(frame, r, background, 6) * r.width * r.height + 0.5);
}

const ui::Rect kLeftHalf{0, 0, kW / 2.0f, kH};
const ui::Rect kRightHalf{kW / 2.0f, 0, kW / 2.0f, kH};

struct MaskCase {
    const char* name;
    int mask;
    bool sees_default, sees_minimap;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

class CullingMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(CullingMasks, DrawOnlyTheLayersOfTheMask) {
    const MaskCase& c = GetParam();
    Scene s;
    s.camera({0, 0, -10}, {0, 0, 0}, kBackground).cullingMask = c.mask;
    s.sun({50, 30, 0});
    s.mesh("cube", {-3, 0, 0}, {0.9f, 0.2f, 0.2f, 1}, {2, 2, 2}).layer = media::layers::kDefault;
    s.mesh("cube", {3, 0, 0}, {0.2f, 0.9f, 0.2f, 1}, {2, 2, 2}).layer = media::layers::kMinimap;
    const Image frame = renderer().render(s.engine, kW, kH);
    EXPECT_EQ(drawn_pixels(frame, kLeftHalf) > 1000, c.sees_default);
    EXPECT_EQ(drawn_pixels(frame, kRightHalf) > 1000, c.sees_minimap);
    EXPECT_EQ(renderer().last_stats().scene.draw_calls, int(c.sees_default) + int(c.sees_minimap));
}

INSTANTIATE_TEST_SUITE_P(Masks, CullingMasks,
                         ::testing::Values(MaskCase{"everything", media::kAllLayers, true, true},
                                           MaskCase{"driving", media::kAllButMinimap, true, false},
                                           MaskCase{"minimap_only",
                                                    media::layer_bit(media::layers::kMinimap),
                                                    false, true},
                                           MaskCase{"nothing", 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderTargets, ACameraPictureIsDrawnIntoTheRawImageRectangleTheRightWayUp) {
    Scene s;
    s.camera({0, 0, -10}, {0, 0, 0}, kBackground).cullingMask = media::kAllButMinimap;
    s.sun({50, 30, 0});
    // The map camera looks down at a yellow block north of the origin: in its picture the
    // block is in the upper half.
    GameObject& map_cam = s.engine.create_object("MapCamera");
    map_cam.transform().set_local_position({0, 50, 0});
    map_cam.transform().set_local_euler_angles({90, 0, 0});
    auto* cam = map_cam.add_component<media::Camera>();
    cam->targetTexture = "map";
    cam->targetSize = {256, 256};
    cam->orthographic = true;
    cam->orthographicSize = 10;
    cam->clearFlags = media::ClearFlags::SolidColor;
    cam->backgroundColor = kMagenta;
    cam->cullingMask = media::layer_bit(media::layers::kMinimap);
    s.mesh("cube", {0, 0, 5}, {1, 1, 0, 1}, {12, 1, 8}).layer = media::layers::kMinimap;

    GameObject& ui = s.canvas("Canvas");
    GameObject& r = s.rect(ui, "Map", 900, 380, 300, 300);
    r.add_component<ui::RawImage>()->texture = "map";
    const ui::Rect rect = s.rect_of("Canvas/Map");

    const Image frame = renderer().render(s.engine, kW, kH);
    save_output(frame, "render_target_in_ui_rect");
    EXPECT_EQ(renderer().last_stats().scene.target_cameras, 1);
    // The map's background fills its rectangle and appears nowhere else.
    EXPECT_GT(count_near(frame, rect, kMagenta, 8), 0.5 * rect.width * rect.height);
    EXPECT_EQ(count_near(frame, {0, 0, rect.x - 2, kH}, kMagenta, 8), 0);
    // The main camera does not see the minimap layer: its own view stays empty.
    EXPECT_EQ(drawn_pixels(frame, {0, 0, 800, kH}), 0);
    // The block shows in the top half of the rectangle, not the bottom.
    const ui::Rect top{rect.x, rect.y + rect.height / 2, rect.width, rect.height / 2};
    const ui::Rect bottom{rect.x, rect.y, rect.width, rect.height / 2};
    EXPECT_GT(share_differing(frame, top, kMagenta, 20), 0.2);
    EXPECT_LT(share_differing(frame, bottom, kMagenta, 20), 0.01);
}

TEST(Frustum, TellsWhatLiesInsideTheViewVolume) {
    // A camera at the origin looking along +Z (the scene's forward), 60° vertical, far 100.
    Scene s;
    media::Camera& cam = s.camera({0, 0, 0}, {0, 0, 0});
    cam.farClipPlane = 100;
    const Frustum f(cam.projection_matrix(16.0f / 9) * cam.view_matrix());
    struct Case {
        const char* what;
        Vec3 centre;
        float radius;
        bool seen;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 20}, 1, true},
        {"behind", {0, 0, -20}, 1, false},
        {"behind but overlapping the camera", {0, 0, -0.5f}, 1, true},
        {"beyond the far plane", {0, 0, 110}, 5, false},
        {"straddling the far plane", {0, 0, 103}, 5, true},
        {"far to the right", {60, 0, 20}, 1, false},
        {"just inside the right edge", {30, 0, 20}, 8, true},
        {"far above", {0, 40, 20}, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.sees_sphere(c.centre, c.radius), c.seen) << c.what;
        EXPECT_EQ(f.sees_box(c.centre - Vec3(c.radius), c.centre + Vec3(c.radius)), c.seen)
            << c.what << " (box)";
    }
}

TEST(FrustumCulling, LeavesOutWhatTheCameraCannotSee) {
    // A ring of 36 blocks around the camera: only those ahead are drawn, and the picture is
    // the same as drawing all of them would give.
    Scene s;
    s.camera({0, 2, 0}, {0, 0, 0}, kBackground);
    s.sun({50, 30, 0});
    for (int i = 0; i < 36; ++i) {
        const float a = glm::radians(10.0f * i);
        s.mesh("cube", {30 * std::sin(a), 1, 30 * std::cos(a)}, {0.8f, 0.6f, 0.3f, 1}, {3, 3, 3});
    }
    const Image frame = renderer().render(s.engine, kW, kH);
    const SceneStats stats = renderer().last_stats().scene;
    EXPECT_EQ(stats.draw_calls + stats.culled, 36);
    EXPECT_LT(stats.draw_calls, 14) << "a 60° view of a ring sees about a sixth of it";
    EXPECT_GT(stats.draw_calls, 3);
    EXPECT_GT(drawn_pixels(frame, {0, 0, kW, kH}), 5000);
}

struct FarClipCase {
    const char* name;
    float far_clip;
    bool block_shown;
};

void PrintTo(const FarClipCase& c, std::ostream* os) {
    *os << c.name;
}

class FarClipPlanes : public ::testing::TestWithParam<FarClipCase> {};

TEST_P(FarClipPlanes, HideWhatLiesBeyondThem) {
    // A large block 200 m ahead: a far plane of 225 shows it, one of 180 does not.
    const FarClipCase& c = GetParam();
    Scene s;
    s.camera({0, 0, 0}, {0, 0, 0}, kBackground).farClipPlane = c.far_clip;
    s.sun({50, 30, 0});
    s.mesh("cube", {0, 0, 200}, {0.9f, 0.9f, 0.9f, 1}, {20, 20, 2});
    const Image frame = renderer().render(s.engine, kW, kH);
    EXPECT_EQ(drawn_pixels(frame, {540, 260, 200, 200}) > 2000, c.block_shown);
    EXPECT_EQ(renderer().last_stats().scene.draw_calls, c.block_shown ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Planes, FarClipPlanes,
                         ::testing::Values(FarClipCase{"before_the_first_gate", 225, true},
                                           FarClipCase{"after_the_first_gate", 180, false},
                                           FarClipCase{"default", 1000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fb::render::testing
