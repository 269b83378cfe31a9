/*
 * Carries out level play's requests on platform components, fetching the component from the given
 * object at each call and then writing a field or switching it on or off. Nothing is cached, so no
 * call relies on a component found by an earlier one. The route functions share the one
 * MinimapRoute instance: both points are set first, then start_route works from them.
 */
#include "level/bus_platform.h"

#include <string>

#include "menus/scene_access.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/cameras/chase_camera.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "platform/minimap/display.h"
#include "platform/minimap/route.h"
#include "platform/pathfollow/path_follower.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

namespace fb::level {

using menus::component_of;
using menus::required;

void set_drag(GameObject& bus, float drag) {
    component_of<physics::Rigidbody>(bus, "Rigidbody").drag = drag;
}

void set_kinematic(GameObject& bus, bool kinematic) {
    component_of<physics::Rigidbody>(bus, "Rigidbody").isKinematic = kinematic;
}

// The four values go in as given: no clamping, and no check of a minimum against its maximum.
void set_engine_sound(GameObject& bus, float max_volume, float idle_volume, float min_pitch,
                      float max_pitch) {
    auto& v = component_of<vehicle::VehicleController>(bus, "VehicleController");
    v.maxEngineSoundVolume = max_volume;
    v.idleEngineSoundVolume = idle_volume;
    v.minEngineSoundPitch = min_pitch;
    v.maxEngineSoundPitch = max_pitch;
}

void set_input_mode(vehicle::MobileInputMode mode) {
    vehicle::set_mobile_input_mode(mode);
}

// Copies the pose once and creates no link, so later movement of `pose` does not carry `object`
// along.
void place_at(GameObject& object, const GameObject& pose) {
    object.transform().set_position(pose.transform().position());
    object.transform().set_rotation(pose.transform().rotation());
}

// Switches the component alone; the object's active state is not touched.
void set_camera_enabled(GameObject& object, bool enabled) {
    component_of<media::Camera>(object, "Camera").set_enabled(enabled);
}

void set_far_clip(GameObject& object, float far_clip) {
    component_of<media::Camera>(object, "Camera").farClipPlane = far_clip;
}

void enable_animator(GameObject& object) {
    component_of<anim::Animator>(object, "Animator").set_enabled(true);
}

void enable_path_follower(GameObject& object) {
    component_of<pathfollow::PathFollower>(object, "PathFollower").set_enabled(true);
}

void set_audio_enabled(GameObject& object, bool enabled) {
    component_of<media::AudioSource>(object, "AudioSource").set_enabled(enabled);
}

namespace {
minimap::MinimapRoute& route() {
    return required(minimap::MinimapRoute::instance, "MinimapRoute.instance");
}
}  // namespace

void set_route_start(GameObject& point) {
    route().startPoint = &point;
}

void set_route_destination(GameObject& point) {
    route().destinationPoint = &point;
}

void start_route() {
    minimap::MinimapRoute& r = route();
    // The waypoints are refreshed even when no route is to be shown, and before the calculation,
    // so that it does not work from an outdated cache.
    r.RefreshWaypoints();
    if (r.showRoutesOnStart) r.CalculateAndShow();
}

namespace {
// Depth-first search that tests an object before its children and returns the first match. An
// object with the right name but no Camera does not end the search; its children are still tried.
media::Camera* find_camera_named(GameObject& o, std::string_view name) {
    if (o.name() == name)
        if (auto* c = o.get_component<media::Camera>()) return c;
    for (const auto& ch : o.children())
        if (auto* c = find_camera_named(*ch, name)) return c;
    return nullptr;
}
}  // namespace

void show_minimap_of(GameObject& bus) {
    auto* display = bus.engine().find_object_of_type<minimap::MinimapDisplay>();
    if (!display) throw SceneConfigError("the scene has no MinimapDisplay");
    media::Camera* camera = find_camera_named(bus, kMinimapCameraName);
    if (!camera)
        throw SceneConfigError(bus.path() + " has no camera object \"" +
                               std::string(kMinimapCameraName) + "\"");
    // Reached only when both lookups succeeded, so a failed call leaves the display on the camera
    // it had.
    display->show_camera(camera);
}

}  // namespace fb::level

namespace fb::level {

void follow_with_driving_camera(GameObject& camera, GameObject& bus) {
    menus::component_of<cameras::ChaseCamera>(camera, "ChaseCamera").target = &bus;
}

}  // namespace fb::level
