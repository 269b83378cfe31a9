// What level play asks of the platform packages on the bus and the route: the rigid body's drag
// and kinematic switch, the vehicle controller's engine sound and the controls' input mode, the
// minimap route's points, the path follower and cameras. Each call names the object it needs,
// and a missing component is a scene-configuration error naming the object.
#pragma once

#include <string_view>

#include "platform/core/object.h"
#include "platform/vehicle/input_mode.h"

namespace fb::level {

/// Linear drag of the bus's rigid body (10 stops it, 0.01 is free driving).
void set_drag(GameObject& bus, float drag);
/// Kinematic bus: stops and ignores physics until released.
void set_kinematic(GameObject& bus, bool kinematic);
/// The four engine-sound parameters of the bus's vehicle controller.
void set_engine_sound(GameObject& bus, float max_volume, float idle_volume, float min_pitch,
                      float max_pitch);
/// The vehicle controls' input mode (process-wide).
void set_input_mode(vehicle::MobileInputMode mode);
/// Places an object at another's position, then its rotation (a body stops there).
void place_at(GameObject& object, const GameObject& pose);
/// Enables or disables the Camera component on `object`.
void set_camera_enabled(GameObject& object, bool enabled);
void set_far_clip(GameObject& object, float far_clip);
/// Enables the Animator on `object`.
void enable_animator(GameObject& object);
/// Enables the PathFollower on `object`.
void enable_path_follower(GameObject& object);
/// Enables or disables the AudioSource on `object`.
void set_audio_enabled(GameObject& object, bool enabled);

/// The minimap route's single instance: start and destination points, refresh and show.
void set_route_start(GameObject& point);
void set_route_destination(GameObject& point);
/// Refreshes the cached waypoints and, with show-routes-on-start, calculates and shows.
void start_route();
/// Points the chase camera on `camera` (the driving camera) at `bus`.
void follow_with_driving_camera(GameObject& camera, GameObject& bus);
/// The object under each bus that carries its minimap camera.
inline constexpr std::string_view kMinimapCameraName = "MinimapCamera";
/// Points the scene's minimap display at the minimap camera mounted on `bus`.
void show_minimap_of(GameObject& bus);

}  // namespace fb::level
