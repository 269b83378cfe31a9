// Scenes built in code for the render tests (a camera, a sun, meshes and widgets), the one
// offscreen renderer the test program shares, and checks of drawn frames: colours counted in a
// rectangle of the layout, frames saved as test outputs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/media/camera.h"
#include "platform/media/light.h"
#include "platform/media/mesh_renderer.h"
#include "platform/render/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "platform/window/offscreen_renderer.h"

namespace fb::render::testing {

/// Describes the widget and media classes (and a Recorder for button actions).
void register_classes();

/// Makes SDL use its offscreen video driver and the dummy sound driver unless told otherwise,
/// so no window ever shows on a developer's desktop.
void use_offscreen_drivers();

/// The renderer shared by the whole test program; skips the test when no GL context opens.
window::OffscreenRenderer& renderer();

/// Writes a frame to $FAREBOX_TEST_OUTPUT/<name>.png (kept for people to look at).
void save_output(const Image& image, const std::string& name);

/// Counts the pixels inside `rect` (layout pixels, origin bottom-left) within `tolerance` of
/// `colour` on every channel.
int count_near(const Image& image, const ui::Rect& rect, Color colour, int tolerance);
/// The share of pixels inside `rect` that differ from `colour` by more than `tolerance`.
double share_differing(const Image& image, const ui::Rect& rect, Color colour, int tolerance);
/// How many distinct colours the frame has (quantised to 5 bits a channel).
int distinct_colours(const Image& image);
Color pixel(const Image& image, int x, int y);  ///< bottom-left coordinates
/// The two colours agree to within two steps of 8-bit precision on each channel.
::testing::AssertionResult colour_near(Color actual, Color expected);

/// A target for button actions: counts its operation's calls.
class Recorder : public Component {
  public:
    int clicks = 0;
    void clicked() { ++clicks; }
    static void describe(ClassBuilder<Recorder>& c);
};

/// A scene under construction.
struct Scene {
    Engine engine;
    Recorder* recorder = nullptr;

    Scene();
    media::Camera& camera(Vec3 position, Vec3 euler, Color background = {0.1f, 0.1f, 0.3f, 1});
    media::Light& sun(Vec3 euler);
    media::MeshRenderer& mesh(const std::string& mesh, Vec3 position, Color colour,
                              Vec3 scale = {1, 1, 1});
    /// A screen canvas scaled from a 1280×720 reference, matching height.
    GameObject& canvas(const std::string& name, int sorting_order = 0);
    /// A child rectangle anchored bottom-left at (x, y) canvas units.
    GameObject& rect(GameObject& parent, const std::string& name, float x, float y, float w,
                     float h);
    ui::Image& panel(GameObject& parent, const std::string& name, ui::Rect r, Color colour);
    /// An image button with a centred label; its click calls the recorder.
    GameObject& button(GameObject& parent, const std::string& name, ui::Rect r, Color colour,
                       const std::string& label, Color label_colour);
    ui::Text& text(GameObject& parent, const std::string& name, ui::Rect r,
                   const std::string& content, Color colour, int size = 40);
    /// The screen rectangle of an object at the renderer's size.
    ui::Rect rect_of(const std::string& path, Vec2 screen = {1280, 720});
};

}  // namespace fb::render::testing
