/*
 * Checks how a scene of canvases and RectTransforms becomes screen rectangles, canvas scales and
 * an ordered draw list, and how a button's state tints its graphics. The layout tests first finish
 * a Scene, then call Layout::compute for a fixed screen size and compare what the result reports.
 * Rectangles are x, y, width and height in pixels, with the origin at the bottom left and y
 * pointing up. Scale selection is tested on a bare CanvasScaler, without any scene.
 */
#include "platform/ui/layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui_test_scene.h"

namespace fb::ui {
namespace {

using testing::Scene;

constexpr Vec2 kScreen{1000, 500};

// Takes a pointer because rect_of returns null for an object that is not under a canvas. The
// ASSERT leaves only this helper, which is enough to protect the reads below it; the calling test
// carries on.
void expect_rect(const Rect* r, Rect want) {
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->x, want.x, 1e-3);
    EXPECT_NEAR(r->y, want.y, 1e-3);
    EXPECT_NEAR(r->width, want.width, 1e-3);
    EXPECT_NEAR(r->height, want.height, 1e-3);
}

struct AnchorCase {
    const char* name;
    Vec2 anchor_min, anchor_max, pivot, position, size_delta;
    Rect want;
};
// GoogleTest finds this through the argument's namespace, so it has to stay beside AnchorCase.
// Failures then show the case name instead of the raw bytes of the struct.
void PrintTo(const AnchorCase& c, std::ostream* os) {
    *os << c.name;
}

class AnchorLayout : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorLayout, PlacesTheRectInTheCanvas) {
    const AnchorCase& k = GetParam();
    Scene s;
    GameObject& widget = s.object(s.canvas("Canvas"), "Widget");
    auto* rt = widget.add_component<RectTransform>();
    rt->anchorMin = k.anchor_min;
    rt->anchorMax = k.anchor_max;
    rt->pivot = k.pivot;
    rt->anchoredPosition = k.position;
    rt->sizeDelta = k.size_delta;
    // The temporary Layout lives until the end of the full statement, so the pointer is still
    // valid inside expect_rect.
    expect_rect(Layout::compute(s.engine, kScreen).rect_of(widget), k.want);
}

// The size is the anchor span times the parent size plus sizeDelta, and the pivot point lands on
// the anchor point plus position. CentredMoved: anchor (500, 250) plus (30, -40) is (530, 210),
// less half of 100 by 50 gives (480, 185). StretchInset: 1000 - 20 by 500 - 40 is 980 by 460,
// centred on (500, 250), so its corner is (10, 20). PivotTopLeftAtCentre hangs below the centre,
// so y is 250 - 50 = 200.
INSTANTIATE_TEST_SUITE_P(
    Anchors, AnchorLayout,
    ::testing::Values(
        AnchorCase{
            "Centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {450, 225, 100, 50}},
        AnchorCase{"CentredMoved",
                   {.5f, .5f},
                   {.5f, .5f},
                   {.5f, .5f},
                   {30, -40},
                   {100, 50},
                   {480, 185, 100, 50}},
        AnchorCase{"Stretch", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1000, 500}},
        AnchorCase{
            "StretchInset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {10, 20, 980, 460}},
        AnchorCase{
            "StretchAcrossTop", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 80}, {0, 420, 1000, 80}},
        AnchorCase{
            "BottomLeftCorner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        AnchorCase{
            "TopRightCorner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {890, 430, 100, 50}},
        AnchorCase{"PivotTopLeftAtCentre",
                   {.5f, .5f},
                   {.5f, .5f},
                   {0, 1},
                   {0, 0},
                   {100, 50},
                   {500, 200, 100, 50}}),
    testing::CaseName());

TEST(Layout, NestedRectsFollowTheCanvasScaleAndEachObjectsScale) {
    Scene s;
    GameObject& canvas = s.canvas("Canvas");
    auto* scaler = canvas.add_component<CanvasScaler>();
    scaler->referenceResolution = {500, 250};  // twice smaller than the screen: scale 2
    // Half-size panel stretched over the canvas, scaled about its centre.
    GameObject& panel = s.object(canvas, "Panel");
    auto* prt = panel.add_component<RectTransform>();
    prt->anchorMin = {0, 0};
    prt->anchorMax = {1, 1};
    prt->sizeDelta = {0, 0};
    panel.transform().set_local_scale({0.5f, 0.5f, 1});
    // A 100-unit square at the panel's centre: the panel's scale shrinks it to 50 units.
    GameObject& icon = s.object(panel, "Icon");
    icon.add_component<RectTransform>()->sizeDelta = {100, 100};
    GameObject& plain = s.object(panel, "Plain");  // no RectTransform: the panel's rect

    const Layout layout = Layout::compute(s.engine, kScreen);
    // An ASSERT, because the next line indexes the first canvas.
    ASSERT_EQ(layout.canvases().size(), 1u);
    EXPECT_FLOAT_EQ(layout.canvases()[0].scale, 2);
    expect_rect(layout.rect_of(canvas), {0, 0, 1000, 500});
    expect_rect(layout.rect_of(panel), {250, 125, 500, 250});
    expect_rect(layout.rect_of(icon), {450, 200, 100, 100});
    expect_rect(layout.rect_of(plain), {250, 125, 500, 250});
    EXPECT_EQ(layout.rect_of(*s.engine.find("Recorder")), nullptr);  // not under a canvas
}

struct ScalerCase {
    const char* name;
    ScaleMode mode;
    Vec2 reference;
    float match;
    Vec2 screen;
    float want;
};
void PrintTo(const ScalerCase& c, std::ostream* os) {
    *os << c.name;
}

class Scaler : public ::testing::TestWithParam<ScalerCase> {};

TEST_P(Scaler, ScaleForScreen) {
    const ScalerCase& k = GetParam();
    CanvasScaler scaler;
    scaler.uiScaleMode = k.mode;
    scaler.referenceResolution = k.reference;
    scaler.matchWidthOrHeight = k.match;
    // Set in every case, though only ConstantPixelSize expects 2, so the other cases also prove
    // that ScaleWithScreenSize ignores it.
    scaler.scaleFactor = 2;
    EXPECT_NEAR(scaler.scale_for(k.screen), k.want, 1e-4);
}

// For 800 by 600 against 1280 by 720 the half-way scale is sqrt(0.625 * 0.8333), about 0.7217, not
// the plain average 0.729. A match of 3 counts as 1, and a zero reference gives scale 1 instead of
// a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Modes, Scaler,
    ::testing::Values(
        // Same aspect: every match gives the same scale.
        ScalerCase{
            "HdOnFullHdWidth", ScaleMode::ScaleWithScreenSize, {1280, 720}, 0, {1920, 1080}, 1.5f},
        ScalerCase{
            "HdOnFullHdHalf", ScaleMode::ScaleWithScreenSize, {1280, 720}, .5f, {1920, 1080}, 1.5f},
        ScalerCase{
            "HdOnFullHdHeight", ScaleMode::ScaleWithScreenSize, {1280, 720}, 1, {1920, 1080}, 1.5f},
        // Other aspect: width 0.625, height 0.8333, half-way is their geometric mean.
        ScalerCase{
            "HdOn800Width", ScaleMode::ScaleWithScreenSize, {1280, 720}, 0, {800, 600}, 0.625f},
        ScalerCase{"HdOn800Half",
                   ScaleMode::ScaleWithScreenSize,
                   {1280, 720},
                   .5f,
                   {800, 600},
                   std::sqrt(0.625f * (600.0f / 720))},
        ScalerCase{"HdOn800Height",
                   ScaleMode::ScaleWithScreenSize,
                   {1280, 720},
                   1,
                   {800, 600},
                   600.0f / 720},
        ScalerCase{"MatchAboveOneIsHeight",
                   ScaleMode::ScaleWithScreenSize,
                   {1280, 720},
                   3,
                   {800, 600},
                   600.0f / 720},
        ScalerCase{
            "ZeroReferenceDrawsUnscaled", ScaleMode::ScaleWithScreenSize, {0, 0}, 0, {800, 600}, 1},
        ScalerCase{
            "ConstantPixelSize", ScaleMode::ConstantPixelSize, {1280, 720}, 0, {800, 600}, 2}),
    testing::CaseName());

TEST(Layout, DrawOrderIsCanvasSortingOrderThenDepthFirst) {
    Scene s;
    GameObject& a = s.canvas("A", 1);
    s.image(s.rect(a, "a1", 0, 0, 10, 10));
    s.image(s.rect(*a.find_child("a1"), "a1child", 0, 0, 10, 10));
    s.image(s.rect(a, "a2", 0, 0, 10, 10));
    GameObject& hidden = s.rect(a, "hidden", 0, 0, 10, 10);
    s.image(hidden);
    // This switches off the whole object, while "disabled" below loses only its Image component.
    // Neither may reach the draw list.
    hidden.set_active(false);
    s.image(s.rect(a, "disabled", 0, 0, 10, 10)).set_enabled(false);
    s.image(s.rect(s.canvas("B", 0), "b1", 0, 0, 10, 10));
    s.image(s.rect(s.canvas("C", 1), "c1", 0, 0, 10, 10));  // ties with A: scene order
    // The highest sorting order here, so its absence from the list comes from the render mode and
    // not from its rank.
    s.image(s.rect(s.canvas("World", 9, RenderMode::WorldSpace), "w1", 0, 0, 10, 10));

    const Layout layout = Layout::compute(s.engine, kScreen);
    std::vector<std::string> order;
    for (const DrawItem& item : layout.draw_list()) {
        // Compared before the push, when order.size() is the position of this item. Indexes
        // therefore run from 0 without gaps, across canvases and past skipped graphics.
        EXPECT_EQ(item.draw_index, static_cast<int>(order.size()));
        order.push_back(item.graphic->game_object().path());
    }
    // B has order 0 and goes first. A and C share 1 and keep scene order, and a1's child comes
    // directly after a1, before the sibling a2.
    EXPECT_EQ(order, (std::vector<std::string>{"B/b1", "A/a1", "A/a1/a1child", "A/a2", "C/c1"}));
}

TEST(Layout, ButtonTintMultipliesItsOwnObjectsGraphics) {
    Scene s;
    GameObject& canvas = s.canvas("Canvas");
    GameObject& b = s.button(canvas, "Play", 0, 0, 10, 10);
    b.get_component<Image>()->color = {1, 0.5f, 1, 1};
    Text* label = s.object(b, "Label").add_component<Text>();  // a child: not tinted
    auto* button = b.get_component<Button>();
    button->normalColor = {1, 1, 0.5f, 1};
    button->disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};

    // Multiplied channel by channel: (1, 0.5, 1, 1) by the normal colour (1, 1, 0.5, 1) gives (1,
    // 0.5, 0.5, 1).
    EXPECT_EQ(effective_color(*b.get_component<Image>()), (Color{1, 0.5f, 0.5f, 1}));
    EXPECT_EQ(effective_color(*label), (Color{1, 1, 1, 1}));
    button->interactable = false;
    // The disabled colour replaces the normal one and is not added on top: blue is 1 * 0.5 = 0.5,
    // where using both would give 0.25. Alpha is multiplied too.
    EXPECT_EQ(effective_color(*b.get_component<Image>()), (Color{0.5f, 0.25f, 0.5f, 0.5f}));
}

}  // namespace
}  // namespace fb::ui
