// The six planes of a camera's view volume, taken from its view-projection matrix, and the
// tests the renderer culls with: a bounding sphere or an axis-aligned box that lies wholly
// outside one plane is not drawn. Conservative: something near a corner may pass. Header-only.
#pragma once

#include <array>

#include "platform/core/math.h"

namespace fb::render {

class Frustum {
  public:
    /// From an OpenGL view-projection matrix (clip space -w..w on every axis).
    explicit Frustum(const glm::mat4& view_projection) {
        const glm::mat4 m = glm::transpose(view_projection);  // rows of the matrix
        planes_ = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (Vec4& p : planes_) {
            const float len = glm::length(Vec3(p));
            if (len > 0) p /= len;
        }
    }

    /// False when the sphere is wholly outside the view.
    bool sees_sphere(Vec3 centre, float radius) const {
        for (const Vec4& p : planes_)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
        return true;
    }

    /// False when the box is wholly outside the view.
    bool sees_box(Vec3 lo, Vec3 hi) const {
        for (const Vec4& p : planes_) {
            // The box corner farthest along the plane's normal.
            const Vec3 far_corner(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y,
                                  p.z >= 0 ? hi.z : lo.z);
            if (glm::dot(Vec3(p), far_corner) + p.w < 0) return false;
        }
        return true;
    }

  private:
    std::array<Vec4, 6> planes_;
};

}  // namespace fb::render
