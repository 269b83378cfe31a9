// Frames of scenes built in code, drawn through SDL's offscreen GL driver and checked for what
// the scene puts where.
#include <gtest/gtest.h>

#include "platform/ui/pointer.h"
#include "render_test_support.h"

namespace fb::render::testing {
namespace {

// Pixel rows and rectangles count upward from the bottom of the frame, so kH - 2 is near the top
// edge and (640, 360) is the centre, which many tests sample because their cameras point at what
// they check.
constexpr int kW = 1280, kH = 720;
// Tests with plain cameras compare pixels with this colour to tell whether anything was drawn
// there, so the things they draw need colours clearly apart from it.
const Color kBackground{0.1f, 0.1f, 0.3f, 1};

/// A small menu over a 3D view: a bus on a road, a panel, a button with a label, a title.
struct MenuScene : Scene {
    media::Camera* cam = nullptr;
    media::MeshRenderer* bus = nullptr;
    MenuScene() {
        // From (6, 4, -12) the origin lies about 27 degrees to the left and 17 down, so these
        // angles bring the bus near the middle of the view.
        cam = &camera({6, 4, -12}, {15, -25, 0}, kBackground);
        sun({50, 30, 0});
        // The built-in plane measures 10 by 10 units, so this scale makes a road surface of 30 by
        // 30.
        auto& road = mesh("plane", {0, 0, 0}, {1, 1, 1, 1}, {3, 1, 3});
        road.texture = "road";
        bus = &mesh("bus", {0, 0, 0}, {0.95f, 0.75f, 0.1f, 1});
        GameObject& ui = canvas("Canvas");
        panel(ui, "Panel", {40, 40, 420, 300}, {0.15f, 0.55f, 0.25f, 1});
        // The button is parented by looking up the panel's path, so the panel has to be created
        // first.
        button(*engine.find("Canvas/Panel"), "Play", {60, 60, 300, 100}, {0.9f, 0.9f, 0.9f, 1},
               "PLAY", {0.05f, 0.05f, 0.05f, 1});
        text(ui, "Title", {500, 560, 700, 120}, "FAREBOX", {1, 1, 1, 1}, 80);
    }
};

TEST(OffscreenRender, MenuSceneShowsItsWidgetsAndTheBus) {
    MenuScene s;
    s.engine.step(1.0 / 60);
    const Image frame = renderer().render(s.engine, kW, kH);
    save_output(frame, "code_menu");
    ASSERT_EQ(frame.width, kW);
    EXPECT_GT(distinct_colours(frame), 50) << "a menu over a 3D view is not a flat frame";

    // The rectangles come from the laid-out scene, not from the numbers given to the constructor,
    // so the pixel checks follow the widgets wherever layout puts them.
    const ui::Rect panel = s.rect_of("Canvas/Panel");
    const ui::Rect play = s.rect_of("Canvas/Panel/Play");
    const ui::Rect title = s.rect_of("Canvas/Title");
    // The panel's own colour where nothing covers it; the button's inside the button.
    EXPECT_GT(count_near(frame, {panel.x, panel.y + panel.height - 20, panel.width, 20},
                         {0.15f, 0.55f, 0.25f, 1}, 3),
              0.9 * panel.width * 20);
    // Nearly every pixel of the button's rectangle must differ from the panel's green, so a button
    // hidden behind its panel fails here.
    EXPECT_GT(share_differing(frame, play, {0.15f, 0.55f, 0.25f, 1}, 10), 0.95);
    // Dark label pixels inside the button, white title pixels inside the title's rectangle.
    EXPECT_GT(count_near(frame, play, {0.05f, 0.05f, 0.05f, 1}, 40), 200);
    EXPECT_GT(count_near(frame, title, {1, 1, 1, 1}, 30), 500);
    // The yellow bus is drawn in the middle of the view, lit by the sun.
    EXPECT_GT(count_near(frame, {500, 200, 600, 400}, {0.95f, 0.75f, 0.1f, 1}, 90), 1000);
}

}  // namespace
}  // namespace fb::render::testing

namespace fb::render::testing {
namespace {

// One button state. The two flags bring the state about and the tint is what the test expects to
// see multiplied into the button's own colour. The name labels both the test and its saved image,
// so it should be unique.
struct ButtonLook {
    const char* name;
    bool interactable;
    bool held;
    Color tint;  // the Button's colour for that state
};

void PrintTo(const ButtonLook& c, std::ostream* os) {
    *os << c.name;
}

class ButtonLooks : public ::testing::TestWithParam<ButtonLook> {};

TEST_P(ButtonLooks, AreDrawnWithTheStatesTint) {
    const ButtonLook& look = GetParam();
    Scene s;
    s.camera({0, 0, -10}, {0, 0, 0}, kBackground);
    GameObject& ui = s.canvas("Canvas");
    GameObject& b =
        s.button(ui, "Go", {100, 100, 400, 200}, {0.2f, 0.8f, 1.0f, 1}, "GO", {0, 0, 0, 1});
    auto* button = b.get_component<ui::Button>();
    // The three tints differ so that drawing the wrong state cannot pass: the button's own colour
    // becomes (0.2, 0.8, 1) when normal, (0.1, 0.4, 0.5) when pressed and (0.2, 0.2, 0.25) when
    // disabled.
    button->normalColor = {1, 1, 1, 1};
    button->pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button->disabledColor = {1, 0.25f, 0.25f, 1};
    button->interactable = look.interactable;
    const ui::Rect r = s.rect_of("Canvas/Go");
    // The pointer goes down and is not released, so the button is still held when the frame is
    // drawn.
    if (look.held) ui::pointer_down_by_path(s.engine, "Canvas/Go", {kW, kH});
    const Image frame = renderer().render(s.engine, kW, kH);
    save_output(frame, std::string("button_") + look.name);
    const Color expected{0.2f * look.tint.r, 0.8f * look.tint.g, 1.0f * look.tint.b, 1};
    // Inside the button, clear of its label and of its rounded corners.
    const ui::Rect inside{r.x + 40, r.y + r.height / 2 - 15, 30, 30};
    // Every one of the 900 pixels must match, so a gradient or a stray piece of label in this
    // square fails the test.
    EXPECT_EQ(count_near(frame, inside, expected, 4), 30 * 30);
    // The corners are rounded off: the very corner shows what lies behind.
    EXPECT_FALSE(colour_near(
        pixel(frame, static_cast<int>(r.x) + 1, static_cast<int>(r.y + r.height) - 2), expected));
    // A soft shadow falls below a button that can be pressed; a disabled one lies flat.
    const ui::Rect below{r.x + r.width / 2 - 50, r.y - 10, 100, 2};
    // Nothing else is drawn below the button, so a pixel that differs from the background there
    // can be put down to the shadow.
    const double shaded = share_differing(frame, below, kBackground, 3);
    if (look.interactable)
        EXPECT_GT(shaded, 0.9) << "no shadow under the button";
    else
        EXPECT_LT(shaded, 0.1) << "a disabled button casts no shadow";
}

INSTANTIATE_TEST_SUITE_P(States, ButtonLooks,
                         ::testing::Values(ButtonLook{"normal", true, false, {1, 1, 1, 1}},
                                           ButtonLook{"pressed", true, true, {0.5f, 0.5f, 0.5f, 1}},
                                           ButtonLook{
                                               "disabled", false, false, {1, 0.25f, 0.25f, 1}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(OffscreenRender, HigherSortingOrderCanvasDrawsOnTopWhateverTheSceneOrder) {
    // Both creation orders are tried, since with one alone a renderer that ignores the sorting
    // order could pass by luck.
    for (const bool top_first : {true, false}) {
        Scene s;
        s.camera({0, 0, -10}, {0, 0, 0}, kBackground);
        const Color top{1, 0, 0, 1}, bottom{0, 0, 1, 1};
        auto add = [&](const char* name, int order, Color c) {
            s.panel(s.canvas(name, order), "Panel", {100, 100, 600, 400}, c);
        };
        if (top_first)
            add("Top", 5, top), add("Bottom", 1, bottom);
        else
            add("Bottom", 1, bottom), add("Top", 5, top);
        const Image frame = renderer().render(s.engine, kW, kH);
        // Both panels run from (100, 100) to (700, 500), so this point is the middle of each and
        // shows whichever was drawn last.
        const Color centre = pixel(frame, 400, 300);
        EXPECT_TRUE(colour_near(centre, top))
            << (top_first ? "top canvas first in the scene" : "top canvas last");
    }
}

TEST(OffscreenRender, CamerasDrawByDepthInTheirViewportsAndDisabledOnesDrawNothing) {
    Scene s;
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    // The scene has no meshes, so each camera shows as its clear colour alone, and a pixel's
    // colour tells which camera drew there last.
    media::Camera& back = s.camera({0, 0, -10}, {0, 0, 0}, red);
    media::Camera& front = s.camera({0, 0, -10}, {0, 0, 0}, green);
    // Half the width covers x below 640: the sample at 100 lies inside this viewport, the one at
    // 1100 outside it.
    front.viewportSize = {0.5f, 1};
    front.depth = 1;
    Image frame = renderer().render(s.engine, kW, kH);
    EXPECT_TRUE(colour_near(pixel(frame, 100, 300), green));
    EXPECT_TRUE(colour_near(pixel(frame, 1100, 300), red));

    back.depth = 2;  // now drawn last, over the whole screen
    frame = renderer().render(s.engine, kW, kH);
    EXPECT_TRUE(colour_near(pixel(frame, 100, 300), red));

    // Puts the back camera below the front one again. Left at 2 it would cover the front one
    // anyway, and disabling that would prove nothing.
    back.depth = 0;
    front.set_enabled(false);
    frame = renderer().render(s.engine, kW, kH);
    EXPECT_TRUE(colour_near(pixel(frame, 100, 300), red));

    // The front camera is still disabled, so this takes away the last one that could draw.
    back.game_object().set_active(false);
    frame = renderer().render(s.engine, kW, kH);
    EXPECT_EQ(distinct_colours(frame), 1) << "no camera left: a cleared frame";
    EXPECT_TRUE(colour_near(pixel(frame, 640, 360), Color{0, 0, 0, 1}));
}

TEST(OffscreenRender, AChangedTextOrPanelShowsInTheNextFrameAndAnUnchangedFrameRepeats) {
    // The renderer keeps laid-out texts and the last frame's quads: a change must still show.
    Scene s;
    s.camera({0, 0, -10}, {0, 0, 0}, kBackground);
    GameObject& ui = s.canvas("Canvas");
    ui::Image& panel = s.panel(ui, "Panel", {100, 100, 500, 300}, {0.2f, 0.2f, 0.2f, 1});
    ui::Text& coins = s.text(ui, "Coins", {700, 100, 500, 300}, "100", {1, 1, 1, 1}, 80);
    const ui::Rect text_rect = s.rect_of("Canvas/Coins");
    const Image first = renderer().render(s.engine, kW, kH);
    // Compares every byte, so drawing the same scene twice must not let anything drift between
    // frames.
    EXPECT_EQ(renderer().render(s.engine, kW, kH).rgba, first.rgba);

    // The new text has as many characters as the old one, so a cache that notices only a change of
    // length would fail.
    coins.text = "999";
    const Image changed_text = renderer().render(s.engine, kW, kH);
    EXPECT_NE(changed_text.rgba, first.rgba);
    coins.text = "100";
    // Going back to the old text must give exactly the first frame again, with no trace left of
    // the text in between.
    EXPECT_EQ(renderer().render(s.engine, kW, kH).rgba, first.rgba);

    // Changes only the panel while the text stays as it was. The check on the text's rectangle
    // then shows that rebuilding one widget does not lose the other.
    panel.color = {0.9f, 0.1f, 0.1f, 1};
    const Image red = renderer().render(s.engine, kW, kH);
    EXPECT_TRUE(colour_near(pixel(red, 300, 250), panel.color));
    EXPECT_GT(count_near(red, text_rect, {1, 1, 1, 1}, 30), 200) << "the text is still drawn";
}

TEST(OffscreenRender, FarClipPlaneHidesWhatLiesBeyondIt) {
    Scene s;
    media::Camera& cam = s.camera({0, 0, -20}, {0, 0, 0}, kBackground);
    s.sun({30, 0, 0});
    s.mesh("cube", {0, 0, 0}, {1, 1, 1, 1}, {4, 4, 4});
    // Renders a new frame on each call, so the second call sees the changed clip distance.
    const auto at_centre = [&] { return pixel(renderer().render(s.engine, kW, kH), 640, 360); };
    EXPECT_FALSE(colour_near(at_centre(), kBackground));
    // The cube is 4 units deep around the origin, so its near face is 18 units from the camera. A
    // far plane at 10 cuts off all of it.
    cam.farClipPlane = 10;
    EXPECT_TRUE(colour_near(at_centre(), kBackground));
}

TEST(OffscreenRender, TextureOffsetMovesTheTexture) {
    Scene s;
    s.camera({0, 0, -1}, {0, 0, 0}, kBackground);
    auto& r = s.mesh("quad", {0, 0, 0}, {1, 1, 1, 1}, {4, 4, 1});
    r.texture = "stripes";
    // There is no sun in this scene; full white ambient light keeps the stripes' colours bright
    // enough to tell apart.
    s.engine.create_object("Light").add_component<media::RenderSettings>()->ambientColor = {1, 1, 1,
                                                                                            1};
    const Color before = pixel(renderer().render(s.engine, kW, kH), 640, 360);
    // The stripes repeat every quarter of the texture: an eighth moves the other colour here.
    r.set_main_texture_offset({0.125f, 0});
    const Color after = pixel(renderer().render(s.engine, kW, kH), 640, 360);
    EXPECT_FALSE(colour_near(before, after));
    // A quarter is one whole repeat, so the first colour returns. This also shows that the named
    // property and the main offset are the same value, and that setting replaces it: adding would
    // give 0.375, one and a half repeats, and the other colour.
    r.set_texture_offset("_MainTex", {0.25f, 0});
    EXPECT_TRUE(colour_near(pixel(renderer().render(s.engine, kW, kH), 640, 360), before));
}

TEST(OffscreenRender, FogFadesDistantMeshesToTheFogColour) {
    Scene s;
    s.camera({0, 0, -60}, {0, 0, 0}, kBackground);
    // A black cube under white fog makes the red channel a direct measure of how much fog covers
    // it.
    s.mesh("cube", {0, 0, 0}, {0, 0, 0, 1}, {20, 20, 1});
    auto* fog = s.engine.create_object("Settings").add_component<media::RenderSettings>();
    fog->fogColor = {1, 1, 1, 1};
    // Colour and density are set before the first frame, so switching the fog on is the only
    // difference between the two pixels compared.
    fog->fogDensity = 0.05f;
    const Color clear = pixel(renderer().render(s.engine, kW, kH), 640, 360);
    fog->fogEnabled = true;
    const Color fogged = pixel(renderer().render(s.engine, kW, kH), 640, 360);
    EXPECT_LT(clear.r, 0.05f);
    EXPECT_GT(fogged.r, 0.9f) << "exp2 fog at 60 units and density 0.05 leaves ~0.01 of the mesh";
}

TEST(OffscreenRender, SkyIsAGradientThatMeetsTheFogAtTheHorizonAndShowsTheSun) {
    Scene s;
    // The camera looks level, which puts the horizon on the frame's middle row, y = 360.
    media::Camera& cam = s.camera({0, 1, 0}, {0, 0, 0}, kBackground);
    cam.clearFlags = media::ClearFlags::Skybox;
    s.sun({30, 0, 0});  // shining toward +Z and down: the sun stands behind the camera
    auto* sky = s.engine.create_object("Settings").add_component<media::RenderSettings>();
    const Color fog{0.8f, 0.85f, 0.9f, 1}, zenith{0.2f, 0.4f, 0.8f, 1};
    sky->fogEnabled = true;
    sky->fogColor = fog;
    // Exp2 fog squares density times distance: 0.02 times 300 is 6, squared 36, so practically
    // nothing of the wall's red gets through.
    sky->fogDensity = 0.02f;
    sky->skyZenithColor = zenith;
    // A wall far ahead, straddling the horizon: the fog hides it in the sky's own colour.
    s.mesh("cube", {0, 1, 300}, {0.9f, 0.1f, 0.1f, 1}, {150, 40, 1});
    const Image frame = renderer().render(s.engine, kW, kH);
    save_output(frame, "sky");
    EXPECT_TRUE(colour_near(pixel(frame, 640, 360), fog)) << "the horizon is the fog colour";
    EXPECT_TRUE(colour_near(pixel(frame, 640, 380), fog)) << "the far wall is lost in the fog";
    const Color top = pixel(frame, 640, kH - 2);
    // Adds up the channel differences. Fog and zenith are 0.6 + 0.45 + 0.1 = 1.15 apart, so the
    // top row must come within 0.69 of the zenith. It need not reach it, because the view's upper
    // edge is not straight up.
    auto distance = [](Color a, Color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    EXPECT_LT(distance(top, zenith), distance(fog, zenith) * 0.6f)
        << "the sky darkens toward the zenith";
    // Turned toward the sun: its disc is at the middle of the view.
    cam.transform().set_local_euler_angles({-30, 180, 0});
    // The light travels toward +Z and 30 degrees down, so a camera facing -Z and pitched 30
    // degrees up looks straight at where it comes from.
    const Image toward_sun = renderer().render(s.engine, kW, kH);
    const Color sun = pixel(toward_sun, 640, 360), beside = pixel(toward_sun, 640 + 250, 360);
    EXPECT_GT(std::min({sun.r, sun.g, sun.b}), 0.85f) << "no sun disc where the sun is";
    // The second sample is 250 pixels to the side in the same row, so a sky that is merely bright
    // all over does not pass for a sun disc.
    EXPECT_GT(sun.r + sun.g + sun.b, beside.r + beside.g + beside.b + 0.3f)
        << "the disc outshines the sky beside it";
}

TEST(OffscreenRender, HemisphereAmbientLightsUpwardFacesFromTheSkyAndDownwardOnesFromTheGround) {
    Scene s;
    s.camera({0, 0, -10}, {0, 0, 0}, kBackground);
    // The sun stays in the scene at zero intensity, so differences across the sphere can come only
    // from the ambient light.
    s.sun({50, 30, 0}).intensity = 0;  // ambient only
    s.mesh("sphere", {0, 0, 0}, {1, 1, 1, 1}, {4, 4, 4});
    auto* light = s.engine.create_object("Settings").add_component<media::RenderSettings>();
    // The sky and ground colours are set before the flat frame is drawn, which also checks that
    // they have no effect while hemisphereAmbient is off.
    light->ambientSkyColor = {0.2f, 0.3f, 0.9f, 1};
    light->ambientGroundColor = {0.6f, 0.4f, 0.1f, 1};
    light->ambientColor = {0.5f, 0.5f, 0.5f, 1};
    const Image flat = renderer().render(s.engine, kW, kH);
    // The two points lie 110 pixels above and below the centre, so they see the sphere at mirrored
    // heights.
    EXPECT_TRUE(colour_near(pixel(flat, 640, 470), pixel(flat, 640, 250)))
        << "a flat ambient lights top and bottom alike";
    light->hemisphereAmbient = true;
    const Image hemi = renderer().render(s.engine, kW, kH);
    const Color top = pixel(hemi, 640, 470), bottom = pixel(hemi, 640, 250);
    // The surface at these points does not face straight up or down, so each mixes in some of the
    // other colour. The margins of 0.3 and 0.2 therefore stay below the full differences of 0.7 in
    // the sky colour and 0.5 in the ground colour.
    EXPECT_GT(top.b, top.r + 0.3f) << "the top is lit by the blue sky";
    EXPECT_GT(bottom.r, bottom.b + 0.2f) << "the underside by the brown ground";
}

}  // namespace
}  // namespace fb::render::testing
