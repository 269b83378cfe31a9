/*
 * Turns a camera's transform and lens settings into view and projection matrices, tests its layer
 * mask, and finds or sorts the scene's cameras. Both searches walk the engine's active objects and
 * skip disabled cameras, handing out non-owning pointers. The drawing_order that returns a vector
 * wraps the one that fills a caller's buffer.
 */
#include "platform/media/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"

std::vector<std::string> fb::EnumNames<fb::media::ClearFlags>::names() {
    return {"Skybox", "SolidColor", "DepthOnly", "Nothing"};
}

namespace fb::media {

glm::mat4 Camera::view_matrix() const {
    // The scene's forward is +Z with +X to the right; OpenGL's view space looks down -Z.
    const Quat q = transform().rotation();
    const Vec3 right = q * Vec3(1, 0, 0), up = q * Vec3(0, 1, 0), forward = q * Vec3(0, 0, 1);
    const Vec3 eye = transform().position();
    // glm indexes [column][row], so right, up and -forward fill the rows: the transpose, which
    // inverts a rotation. Negating forward mirrors the basis, so triangle winding flips between
    // world and view.
    glm::mat4 m(1);
    m[0][0] = right.x, m[1][0] = right.y, m[2][0] = right.z;
    m[0][1] = up.x, m[1][1] = up.y, m[2][1] = up.z;
    m[0][2] = -forward.x, m[1][2] = -forward.y, m[2][2] = -forward.z;
    m[3][0] = -glm::dot(right, eye);
    m[3][1] = -glm::dot(up, eye);
    // With no rotation and the eye at z = -10, the world origin lands at view z = -10, in front of
    // the camera.
    m[3][2] = glm::dot(forward, eye);
    return m;
}

glm::mat4 Camera::projection_matrix(float aspect) const {
    const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    const float near_plane = std::max(nearClipPlane, 0.001f);
    // Keeps far beyond near, since equal planes would divide by zero in either projection.
    const float far_plane = std::max(farClipPlane, near_plane * 1.001f);
    const float a = aspect > 0 ? aspect : 1.0f;
    if (orthographic) {
        // Half the view's height: 5 at aspect 2 shows 20 units across and 10 up.
        const float h = std::max(orthographicSize, 0.001f);
        return glm::ortho(-h * a, h * a, -h, h, near_plane, far_plane);
    }
    return glm::perspective(glm::radians(fov), a, near_plane, far_plane);
}

bool Camera::sees_layer(int layer) const {
    if (layer < 0 || layer > 31) return false;
    // Shifting as unsigned moves zeros in from the top, and -1 has its 32 bits set, so it passes
    // for layers 0 to 31.
    return (static_cast<unsigned>(cullingMask) >> layer) & 1u;
}

Camera* Camera::main(const Engine& engine) {
    Camera* found = nullptr;
    engine.visit_active([&](GameObject& o) {
        // Returning ends this visit, not the walk, so a set found turns the remaining visits into
        // no-ops and keeps the first match.
        if (found || !o.compare_tag("MainCamera")) return;
        for (auto* cam : o.get_components<Camera>())
            if (cam->enabled()) {
                found = cam;
                return;
            }
    });
    return found;
}

std::vector<Camera*> Camera::drawing_order(const Engine& engine) {
    std::vector<Camera*> cams;
    drawing_order(engine, cams);
    return cams;
}

void Camera::drawing_order(const Engine& engine, std::vector<Camera*>& out) {
    out.clear();
    engine.visit_active([&](GameObject& o) {
        for (const auto& c : o.components()) {
            auto* cam = dynamic_cast<Camera*>(c.get());
            if (!cam || !cam->enabled()) continue;
            // After every camera of lower or equal depth: scene order among equal depths, and
            // no scratch buffer as std::stable_sort would take every frame.
            const auto at = std::upper_bound(
                out.begin(), out.end(), cam->depth,
                [](float depth, const Camera* other) { return depth < other->depth; });
            // Depths 1, 0, 0 met in that order end up as second, third, first.
            out.insert(at, cam);
        }
    });
}

void Camera::describe(ClassBuilder<Camera>& c) {
    c.field("fieldOfView", &Camera::fieldOfView);
    c.field("nearClipPlane", &Camera::nearClipPlane);
    c.field("farClipPlane", &Camera::farClipPlane);
    c.field("depth", &Camera::depth);
    c.field("clearFlags", &Camera::clearFlags);
    c.field("backgroundColor", &Camera::backgroundColor);
    c.field("viewportPosition", &Camera::viewportPosition);
    c.field("viewportSize", &Camera::viewportSize);
    c.field("cullingMask", &Camera::cullingMask);
    c.field("targetTexture", &Camera::targetTexture);
    c.field("targetSize", &Camera::targetSize);
    c.field("orthographic", &Camera::orthographic);
    c.field("orthographicSize", &Camera::orthographicSize);
}

}  // namespace fb::media
