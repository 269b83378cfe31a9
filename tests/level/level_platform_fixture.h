// The platform parts of the gameplay scene that level play drives, for the level tests: each
// bus's rigid body and vehicle controller, the minimap route on a two-point road graph, the
// introduction's path follower; and what the tests read back from them.
#pragma once

#include <array>

#include "level/bus_platform.h"
#include "platform/cameras/chase_camera.h"
#include "platform/cameras/register.h"
#include "platform/media/camera.h"
#include "platform/minimap/display.h"
#include "platform/minimap/register.h"
#include "platform/minimap/route.h"
#include "platform/pathfollow/path_follower.h"
#include "platform/pathfollow/register.h"
#include "platform/physics/register.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/input_mode.h"
#include "platform/vehicle/register.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/menus/game_test_support.h"

namespace fb::testing {

// Two nodes 100 units apart on the z axis, joined by one road.
inline constexpr const char* kTwoPointRoad = R"({"nodes": [{"id": "a", "position": [0, 0, 0]},
    {"id": "b", "position": [0, 0, 100]}], "roads": [{"from": "a", "to": "b"}]})";

class LevelPlatformFixture {
  public:
    // The classes are registered at construction, before any of the methods below attaches a
    // component of theirs.
    LevelPlatformFixture() {
        physics::register_physics_classes();
        vehicle::register_vehicle_classes();
        minimap::register_minimap_classes();
        pathfollow::register_pathfollow_classes();
        cameras::register_camera_classes();
    }

    /// The scene-wide parts: the minimap route.
    template <class Test>
    void build(Test& t) {
        // ASSERT_TRUE returns only from this lambda, so if the road failed to parse the test would
        // be marked failed but build() would carry on with a route that has no graph.
        route_ = &t.template attach<minimap::MinimapRoute>(
            t.obj("MinimapRoute", true), [](minimap::MinimapRoute& r) {
                std::string error;
                auto graph = minimap::RoadGraph::parse(kTwoPointRoad, "test road", error);
                ASSERT_TRUE(graph) << error;
                r.set_graph(std::move(*graph));
            });
        display_ = &t.template attach<minimap::MinimapDisplay>(t.obj("Minimap", true));
    }
    template <class Test>
    void add_bus_components(Test& t, GameObject& bus) {
        // With gravity off and no ground in the scene, the bus does not fall while a test advances
        // the clock, so exact position checks hold.
        t.template attach<physics::Rigidbody>(bus, [](physics::Rigidbody& b) {
            b.mass = 12000;
            b.useGravity = false;
        });
        t.template attach<vehicle::VehicleController>(bus);
        // The camera sits on a direct child of the bus, which is what lets minimap_bus() get from
        // the camera back to its bus.
        t.template attach<media::Camera>(t.child(bus, std::string(level::kMinimapCameraName)));
    }
    template <class Test>
    void add_chase_camera(Test& t, GameObject& o) {
        t.template attach<cameras::ChaseCamera>(o);
    }
    template <class Test>
    void add_path_follower(Test& t, GameObject& o) {
        // Starts disabled so that a test can see the introduction switch it on.
        t.template attach<pathfollow::PathFollower>(o).set_enabled(false);
    }

    // The component is used without a null check, so the bus must have been through
    // add_bus_components() first; the same goes for kinematic() and engine_sound().
    float drag(GameObject& bus) const { return bus.get_component<physics::Rigidbody>()->drag; }
    bool kinematic(GameObject& bus) const {
        return bus.get_component<physics::Rigidbody>()->isKinematic;
    }
    std::array<float, 4> engine_sound(GameObject& bus) const {
        auto* v = bus.get_component<vehicle::VehicleController>();
        // The order tests compare against: maximum volume, idle volume, minimum pitch, maximum
        // pitch.
        return {v->maxEngineSoundVolume, v->idleEngineSoundVolume, v->minEngineSoundPitch,
                v->maxEngineSoundPitch};
    }
    vehicle::MobileInputMode input_mode() const { return vehicle::mobile_input_mode(); }
    void set_input_mode(vehicle::MobileInputMode m) { vehicle::set_mobile_input_mode(m); }
    // Needs build() to have run, as route_ is null before it; the same holds for display_ in
    // minimap_bus().
    GameObject* route_start() const { return route_->startPoint.get(); }
    GameObject* route_destination() const { return route_->destinationPoint.get(); }
    /// The bus whose minimap camera the display shows.
    GameObject* minimap_bus() const {
        media::Camera* c = display_->minimapCamera.get();
        return c ? c->game_object().parent() : nullptr;
    }
    bool path_follower_enabled(GameObject& o) const {
        return o.get_component<pathfollow::PathFollower>()->enabled();
    }

  private:
    // Not owned: both point at components of the current scene, and each build() sets them again
    // after a scene load.
    minimap::MinimapRoute* route_ = nullptr;
    minimap::MinimapDisplay* display_ = nullptr;
};

}  // namespace fb::testing
