// A driving scene built in code: a grid city of streets and buildings (all of it under one
// static batch), a bus with a chase camera and a minimap camera, the minimap on the screen with
// the route to a far junction. The render tests take their driving screenshots of it and the
// render benchmark times its frames; the bus is moved by the caller (no physics here).
#pragma once

#include <string>

#include "platform/core/math.h"

namespace fb {
class Engine;
class GameObject;
}  // namespace fb

namespace fb::demo {

struct DriveDemoOptions {
    int blocks_x = 30, blocks_z = 25;  ///< city blocks; four buildings each
    bool batched = true;               ///< the city under a StaticBatch
    bool minimap = true;
    bool fog = true;
};

struct DriveDemo {
    GameObject* bus = nullptr;
    GameObject* driving_camera = nullptr;  ///< carries the Camera and the ChaseCamera
    GameObject* city = nullptr;
    int buildings = 0;
    float block_pitch = 40;  ///< metres from one street to the next
    /// A point on the street the bus starts on, and the direction it runs (+Z).
    Vec3 start{0, 0, 0};
};

/// Builds the scene into `engine`'s current scene and returns its parts.
DriveDemo build_drive_demo(Engine& engine, const DriveDemoOptions& options = {});

/// Puts the bus `metres` along its street from the start, facing along it, as a driven bus
/// would be (the chase camera follows it at the next frame).
void place_bus_along_street(const DriveDemo& demo, float metres);

}  // namespace fb::demo
