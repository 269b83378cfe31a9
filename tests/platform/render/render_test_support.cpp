/*
 * Builds small scenes from game objects and components, hands out one shared offscreen renderer,
 * and measures the images that come back. The widget builders layer on one another: a canvas gives
 * the parent, rect places a child in it, and panel, text and button add graphics to that child.
 * The pixel counts share one rectangle walk and one per-channel comparison, both in bottom-left
 * coordinates like the layout's rectangles. Component classes are registered as a scene is
 * constructed, ahead of its first object.
 */
#include "render_test_support.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "platform/media/register.h"

namespace fb::render::testing {

// The string here is the one button() passes to make_action_call, so the two have to change
// together.
void Recorder::describe(ClassBuilder<Recorder>& c) {
    c.op("clicked", &Recorder::clicked);
}

// Runs for each Scene constructed, so registering the same classes again has to be harmless.
void register_classes() {
    ui::register_ui_classes();
    media::register_media_classes();
    ClassRegistry::global().add<Recorder>("RenderRecorder");
}

// The last argument, 0, keeps a value already in the environment, so a driver chosen outside wins.
void use_offscreen_drivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// Creation is tried once per process: success stays in `shared`, failure in `error`, and later
// calls reuse whichever was set.
window::OffscreenRenderer& renderer() {
    // Must come before create, because SDL reads these variables when it starts its drivers.
    use_offscreen_drivers();
    static std::unique_ptr<window::OffscreenRenderer> shared;
    static std::string error;
    if (!shared && error.empty()) {
        shared = window::OffscreenRenderer::create(error);
        // An empty message would make the next call try again; the placeholder makes the failure
        // stick.
        if (!shared && error.empty()) error = "unknown failure";
    }
    if (!shared) {
        // ADD_FAILURE only records, so the throw is what leaves a function that has no renderer to
        // return.
        ADD_FAILURE() << "no OpenGL context (SDL_VIDEODRIVER=offscreen expected): " << error;
        throw std::runtime_error(error);
    }
    return *shared;
}

void save_output(const Image& image, const std::string& name) {
    const char* dir = std::getenv("FAREBOX_TEST_OUTPUT");
    // An unset and an empty variable both fall back: "screen_home" then goes to
    // test-output/render/screen_home.png under the working directory.
    const std::filesystem::path folder = dir && *dir ? dir : "test-output";
    std::string error;
    EXPECT_TRUE(save_png(image, folder / "render" / (name + ".png"), error)) << error;
}

namespace {
// Adding 0.5 before truncating rounds to the nearest step: 0.5 gives 128 and 1.0 gives 255.
// Nothing is clamped, so 0 to 1 is the expected range.
int channel(float v) {
    return static_cast<int>(v * 255.0f + 0.5f);
}
// Alpha is ignored, and a difference of exactly `tol` still counts as near.
bool near(const std::uint8_t* p, Color c, int tol) {
    return std::abs(p[0] - channel(c.r)) <= tol && std::abs(p[1] - channel(c.g)) <= tol &&
           std::abs(p[2] - channel(c.b)) <= tol;
}
template <class F>
void for_pixels(const Image& image, const ui::Rect& r, F&& f) {
    // Rounding goes inward, so only pixels wholly inside count: x 10.4 with width 5 visits columns
    // 11 to 14. A rectangle outside the image visits none.
    const int x0 = std::max(0, static_cast<int>(std::ceil(r.x)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(r.y)));
    const int x1 = std::min(image.width, static_cast<int>(std::floor(r.x + r.width)));
    const int y1 = std::min(image.height, static_cast<int>(std::floor(r.y + r.height)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) f(image.at_bottom_left(x, y));
}
}  // namespace

int count_near(const Image& image, const ui::Rect& rect, Color colour, int tolerance) {
    int n = 0;
    for_pixels(image, rect, [&](const std::uint8_t* p) { n += near(p, colour, tolerance); });
    return n;
}

double share_differing(const Image& image, const ui::Rect& rect, Color colour, int tolerance) {
    int total = 0, differing = 0;
    for_pixels(image, rect, [&](const std::uint8_t* p) {
        ++total;
        differing += !near(p, colour, tolerance);
    });
    // A rectangle that covers no whole pixel gives 0 instead of dividing by zero.
    return total ? static_cast<double>(differing) / total : 0.0;
}

int distinct_colours(const Image& image) {
    std::set<int> seen;
    // Dropping three low bits merges 200 and 207 (both 25) but not 208 (26); the three 5-bit
    // values then pack into one integer key.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        seen.insert((image.rgba[i] >> 3) << 10 | (image.rgba[i + 1] >> 3) << 5 |
                    image.rgba[i + 2] >> 3);
    return static_cast<int>(seen.size());
}

Color pixel(const Image& image, int x, int y) {
    const std::uint8_t* p = image.at_bottom_left(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

::testing::AssertionResult colour_near(Color a, Color e) {
    // The extra half step absorbs float rounding: two 8-bit steps (0.0078) pass under 0.0098,
    // three (0.0118) do not.
    const float tol = 2.5f / 255;
    if (std::abs(a.r - e.r) <= tol && std::abs(a.g - e.g) <= tol && std::abs(a.b - e.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour (" << a.r << ", " << a.g << ", " << a.b << ") is not (" << e.r << ", " << e.g
           << ", " << e.b << ")";
}

Scene::Scene() {
    register_classes();
    recorder = engine.create_object("Recorder").add_component<Recorder>();
}

media::Camera& Scene::camera(Vec3 position, Vec3 euler, Color background) {
    GameObject& o = engine.create_object("Camera");
    o.set_tag("MainCamera");
    o.transform().set_local_position(position);
    o.transform().set_local_euler_angles(euler);
    auto* c = o.add_component<media::Camera>();
    c->clearFlags = media::ClearFlags::SolidColor;
    c->backgroundColor = background;
    return *c;
}

media::Light& Scene::sun(Vec3 euler) {
    GameObject& o = engine.create_object("Sun");
    o.transform().set_local_euler_angles(euler);
    return *o.add_component<media::Light>();
}

media::MeshRenderer& Scene::mesh(const std::string& mesh, Vec3 position, Color colour, Vec3 scale) {
    // The object takes the mesh's name, so two of the same mesh under one scene share a path.
    GameObject& o = engine.create_object(mesh);
    o.transform().set_local_position(position);
    o.transform().set_local_scale(scale);
    auto* r = o.add_component<media::MeshRenderer>();
    r->mesh = mesh;
    r->color = colour;
    return *r;
}

GameObject& Scene::canvas(const std::string& name, int sorting_order) {
    GameObject& o = engine.create_object(name);
    o.add_component<ui::Canvas>()->sortingOrder = sorting_order;
    auto* scaler = o.add_component<ui::CanvasScaler>();
    scaler->referenceResolution = {1280, 720};
    // Matching height alone makes the scale screen height / 720: 1 at 720, 1.5 at 1080, whatever
    // the width.
    scaler->matchWidthOrHeight = 1;
    return o;
}

GameObject& Scene::rect(GameObject& parent, const std::string& name, float x, float y, float w,
                        float h) {
    GameObject& o = parent.add_child(engine.make_detached(name));
    auto* rt = o.add_component<ui::RectTransform>();
    // With both anchors on one point, sizeDelta is the size itself, and the zero pivot makes
    // anchoredPosition the offset between the two lower-left corners.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return o;
}

ui::Image& Scene::panel(GameObject& parent, const std::string& name, ui::Rect r, Color colour) {
    auto* img = rect(parent, name, r.x, r.y, r.width, r.height).add_component<ui::Image>();
    img->color = colour;
    return *img;
}

GameObject& Scene::button(GameObject& parent, const std::string& name, ui::Rect r, Color colour,
                          const std::string& label, Color label_colour) {
    GameObject& o = rect(parent, name, r.x, r.y, r.width, r.height);
    o.add_component<ui::Image>()->color = colour;
    auto* b = o.add_component<ui::Button>();
    ActionCall call;
    // The operation is looked up by name; an empty string means `call` was filled in.
    const std::string err =
        make_action_call(Value(Value::ComponentRef{recorder}), "clicked", Value(), call);
    if (!err.empty()) throw std::logic_error(err);
    b->onClick.add(std::move(call));
    // The label is a child, so its rectangle starts at 0, 0 relative to the button, not at r.x,
    // r.y.
    text(o, "Label", {0, 0, r.width, r.height}, label, label_colour, 36).alignment =
        ui::TextAnchor::MiddleCenter;
    return o;
}

ui::Text& Scene::text(GameObject& parent, const std::string& name, ui::Rect r,
                      const std::string& content, Color colour, int size) {
    auto* t = rect(parent, name, r.x, r.y, r.width, r.height).add_component<ui::Text>();
    t->text = content;
    t->color = colour;
    t->fontSize = size;
    return *t;
}

ui::Rect Scene::rect_of(const std::string& path, Vec2 screen) {
    // Computed afresh on each call, so later changes to the scene show; the rectangle is returned
    // by value because it lives in this local layout.
    const ui::Layout layout = ui::Layout::compute(engine, screen);
    const GameObject* o = engine.find(path);
    if (!o) throw std::logic_error("no object " + path);
    const ui::Rect* r = layout.rect_of(*o);
    if (!r) throw std::logic_error("no rectangle for " + path);
    return *r;
}

}  // namespace fb::render::testing
