/*
 * Draws a live map around a followed object. A camera looking straight down renders into a named
 * texture, and a RawImage on this object shows that same name. awake() picks the name and creates
 * the image, the route ribbon and the marker; late_update() then aims the camera, places the
 * marker and trims the route every frame. Camera, target, ribbon and marker are held by handles
 * that may turn up empty, so each is tested before use.
 */
#include "platform/minimap/display.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/engine.h"
#include "platform/media/layers.h"
#include "platform/media/line_ribbon.h"
#include "platform/media/mesh_renderer.h"
#include "platform/minimap/route.h"
#include "platform/ui/raw_image.h"

namespace fb::minimap {

namespace {

/// Heights above the bus: on an orthographic map looking straight down any height shows the
/// same place, and these put the route and the arrow over every roof.
constexpr float kRibbonLift = 40;
// Higher than the ribbon, so the arrow covers the line where they overlap.
constexpr float kMarkerLift = 45;

// Yaw in degrees from +Z towards +X: facing +Z gives 0, +X gives 90, -X gives -90. Pitch is
// dropped, so a slope does not tilt the map or the arrow.
float heading_of(const GameObject& o) {
    const Vec3 f = o.transform().rotation() * Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

/// The nearest point to `p` on segment ab, on the ground plane, and its squared distance.
Vec3 nearest_on_segment(Vec3 a, Vec3 b, Vec3 p, float& distance2) {
    const glm::vec2 a2(a.x, a.z), b2(b.x, b.z), p2(p.x, p.z), ab = b2 - a2;
    const float len2 = glm::dot(ab, ab);
    // The clamp keeps the point between the ends. Two waypoints at the same place would divide by
    // zero, so t is 0 and a is returned.
    const float t = len2 > 0 ? std::clamp(glm::dot(p2 - a2, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const glm::vec2 q = a2 + ab * t;
    distance2 = glm::dot(p2 - q, p2 - q);
    // Height plays no part in the distance but is interpolated in the result: a (0, 0, 0), b (10,
    // 4, 0) and p (5, 9, 3) give t = 0.5, a squared distance of 9 and the point (5, 2, 0).
    return glm::mix(a, b, t);
}

}  // namespace

// Stores the handle only; the next late_update() enables and configures the camera.
void MinimapDisplay::show_camera(media::Camera* camera) {
    minimapCamera = camera;
}

// An explicit target wins; otherwise it is the object the camera is mounted on. Null when there is
// neither, which late_update() reports.
GameObject* MinimapDisplay::followed() const {
    if (GameObject* t = target.get()) return t;
    if (media::Camera* cam = minimapCamera.get()) return cam->game_object().parent();
    return nullptr;
}

void MinimapDisplay::awake() {
    // Must be set before make_parts(), which hands it to the image. The object's path keeps
    // displays at different paths from sharing a picture.
    texture_ = "minimap:" + game_object().path();
    make_parts();
}

void MinimapDisplay::make_parts() {
    auto* image = game_object().get_component<ui::RawImage>();
    // An image already on the object is reused, and just its texture is replaced.
    if (!image) image = game_object().add_component<ui::RawImage>();
    image->texture = texture_;
    image_ = image;

    GameObject& route = game_object().add_child(engine().make_detached("Route Ribbon"));
    auto* ribbon = route.add_component<media::LineRibbon>();
    // aim_camera() adds this layer to the map camera's mask; without that bit the ribbon and
    // marker would not appear on the map.
    ribbon->layer = media::layers::kMinimap;
    ribbon->lift = kRibbonLift;
    ribbon_ = ribbon;

    GameObject& marker = game_object().add_child(engine().make_detached("Bus Marker"));
    auto* arrow = marker.add_component<media::MeshRenderer>();
    arrow->mesh = "minimap_marker";
    arrow->layer = media::layers::kMinimap;
    arrow->castShadows = false;
    marker_ = &marker;
}

void MinimapDisplay::on_enable() {
    // The camera may not be assigned yet; late_update() enables one that arrives later.
    if (media::Camera* cam = minimapCamera.get()) cam->set_enabled(true);
}

void MinimapDisplay::on_disable() {
    // A map nobody sees is not drawn.
    if (media::Camera* cam = minimapCamera.get()) cam->set_enabled(false);
}

void MinimapDisplay::late_update() {
    media::Camera* cam = minimapCamera.get();
    const GameObject* bus = followed();
    if (!cam || !bus) {
        // Said once, not every frame.
        if (!reported_)
            engine().log().error(
                "MinimapDisplay on " + game_object().path() +
                (cam ? ": its camera is mounted on nothing" : ": no minimap camera"));
        reported_ = true;
        // With no bus this empties the ribbon, so a stale route does not linger.
        update_route(nullptr);
        return;
    }
    if (!cam->enabled() && is_active_and_enabled()) cam->set_enabled(true);
    aim_camera(*cam, *bus);
    place_marker(*bus);
    update_route(bus);
}

void MinimapDisplay::aim_camera(media::Camera& cam, const GameObject& bus) {
    // Everything is set again each frame, so a changed field or a newly given camera takes effect
    // without further calls.
    cam.targetTexture = texture_;
    // The picture is square, from 16 to 2048 pixels a side: a textureSize of 0 gives 16, 5000
    // gives 2048.
    const float size = static_cast<float>(std::clamp(textureSize, 16, 2048));
    cam.targetSize = {size, size};
    cam.orthographic = true;
    cam.orthographicSize = viewSize;
    cam.cullingMask |= media::layer_bit(media::layers::kMinimap);
    cam.nearClipPlane = 1;
    // Reaches 200 below the bus. With the near plane at 1, viewHeight has to exceed kMarkerLift by
    // more than that for the marker to be seen.
    cam.farClipPlane = viewHeight + 200;
    const Vec3 at = bus.transform().position();
    cam.transform().set_position(at + Vec3(0, viewHeight, 0));
    // Looking straight down; the picture's top is north (+Z), or the bus's heading.
    cam.transform().set_rotation(quat_from_euler({90, northUp ? 0.0f : heading_of(bus), 0}));
}

void MinimapDisplay::place_marker(const GameObject& bus) {
    GameObject* marker = marker_.get();
    if (!marker) return;
    marker->transform().set_position(bus.transform().position() + Vec3(0, kMarkerLift, 0));
    // With northUp the arrow turns on a fixed map; otherwise the camera has the same yaw and the
    // arrow keeps pointing to the top of the picture.
    marker->transform().set_rotation(quat_from_euler({0, heading_of(bus), 0}));
    marker->transform().set_local_scale(Vec3(markerSize));
    if (auto* arrow = marker->get_component<media::MeshRenderer>()) arrow->color = markerColor;
}

void MinimapDisplay::update_route(const GameObject* bus) {
    media::LineRibbon* ribbon = ribbon_.get();
    if (!ribbon) return;
    ribbon->width = routeWidth;
    ribbon->color = routeColor;
    const MinimapRoute* route = MinimapRoute::instance.get();
    // Fewer than two waypoints make no segment to measure against.
    if (!route || !route->shown() || route->waypoints().size() < 2 || !bus) {
        if (!ribbon->positions.empty()) ribbon->positions.clear();
        return;
    }
    // From where the bus is along the route to its end: the part already driven is gone.
    const std::vector<Vec3>& w = route->waypoints();
    const Vec3 p = bus->transform().position();
    std::size_t best = 0;
    float best_d2 = std::numeric_limits<float>::max();
    Vec3 from = w.front();
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        float d2 = 0;
        const Vec3 q = nearest_on_segment(w[i], w[i + 1], p, d2);
        // Strictly less, so on a tie the earlier segment wins and more of the route stays visible.
        if (d2 < best_d2) {
            best_d2 = d2;
            best = i;
            from = q;
        }
    }
    auto& points = ribbon->positions.items();
    points.clear();
    points.push_back(from);
    // Continues from the end of the nearest segment. For waypoints (0, 0), (10, 0), (10, 10) in x
    // and z and a bus at (9, 2), the second segment is nearest, so the ribbon runs from (10, 2) to
    // (10, 10). The last waypoint is always included, giving at least two points.
    points.insert(points.end(), w.begin() + static_cast<std::ptrdiff_t>(best) + 1, w.end());
}

void MinimapDisplay::describe(ClassBuilder<MinimapDisplay>& c) {
    c.field("minimapCamera", &MinimapDisplay::minimapCamera);
    c.field("target", &MinimapDisplay::target);
    c.field("northUp", &MinimapDisplay::northUp);
    c.field("viewSize", &MinimapDisplay::viewSize);
    c.field("viewHeight", &MinimapDisplay::viewHeight);
    c.field("textureSize", &MinimapDisplay::textureSize);
    c.field("routeWidth", &MinimapDisplay::routeWidth);
    c.field("routeColor", &MinimapDisplay::routeColor);
    c.field("markerSize", &MinimapDisplay::markerSize);
    c.field("markerColor", &MinimapDisplay::markerColor);
    c.op("SwitchOrientation", &MinimapDisplay::SwitchOrientation);
}

}  // namespace fb::minimap
