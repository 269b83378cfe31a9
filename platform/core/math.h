// Vector, rotation and colour types of the scene, and the Euler-angle convention of the game:
// degrees, pitch about X, yaw about Y, roll about Z, applied as roll, then pitch, then yaw.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace fb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

/// A colour with components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

/// Rotation from Euler angles in degrees (pitch x, yaw y, roll z).
Quat quat_from_euler(Vec3 euler_degrees);
/// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 euler_from_quat(Quat q);
/// Rotation by `degrees` about `axis` (normalised by the call).
Quat quat_axis_angle(Vec3 axis, float degrees);

}  // namespace fb
