// The game's three buses as procedural low-poly meshes, one mesh per separately moving part, so a
// scene builds a bus from objects (assets/buses/<model>.json): "bus_<model>_<part>" with model
// "city" (the white one), "midi" (the short green one) or "coach" (the tall red three-axle one)
// and part body, livery, windows, door, interior, tyre or hub; lamps are "bus_headlight",
// "bus_taillight" and "bus_indicator". Made on first use by the shared MeshLibrary.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace fb::media {

struct MeshData;

/// The measurements a bus's meshes and its scene objects share (metres; origin on the ground
/// under the middle of the bus, front toward +Z, door on the right, +X).
struct BusShape {
    std::string_view model;
    float length, width, height;
    float sill;        ///< top of the lower body, bottom of the side windows
    float window_top;  ///< top of the side windows, bottom of the roof
    float wheel_radius;
    float bevel;                  ///< how rounded the body's edges are
    float rake;                   ///< how far the windscreen's top leans back
    std::vector<float> axles;     ///< z of each axle, front first
    float door_front, door_back;  ///< z of the door's edges (hinge at the front)
    float front() const { return length / 2; }
    float back() const { return -length / 2; }
    /// x of a wheel's centre on the right (+) side.
    float wheel_x() const { return width / 2 - 0.2f; }
};

/// The shape of "city", "midi" or "coach"; nullptr for any other name.
const BusShape* bus_shape(std::string_view model);

/// Builds a bus part mesh by its name ("bus_city_body", "bus_headlight", ...); false when the
/// name is not one.
bool build_bus_mesh(std::string_view name, MeshData& out);

}  // namespace fb::media
