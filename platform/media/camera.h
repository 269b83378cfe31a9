// Camera: a view of the scene from its object (looking along the object's forward, +Z), with
// its field of view, clip planes, draw order and clear mode. A component created by the scene
// loader; the window layer draws every active, enabled camera by depth ascending.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/media/layers.h"

namespace fb {
class Engine;
}

namespace fb::media {

enum class ClearFlags { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
  public:
    float fieldOfView = 60;  ///< vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;  ///< cameras draw by depth ascending (later ones on top)
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    /// The part of the screen it draws to, in screen fractions (origin bottom-left).
    Vec2 viewportPosition{0, 0};
    Vec2 viewportSize{1, 1};
    /// Layers (see layers.h) whose renderers this camera draws: bit n for layer n; -1 is all.
    /// Every layer but the minimap's unless the scene says otherwise: a minimap display adds
    /// that one to its own camera.
    int cullingMask = kAllButMinimap;
    /// "" draws to the screen; a name draws into the render target of that name instead, which
    /// a RawImage of the same texture name shows (a minimap). Targets draw before the screen.
    std::string targetTexture;
    Vec2 targetSize{512, 512};  ///< pixels of the render target
    /// A parallel projection `orthographicSize` units from the centre to the top edge.
    bool orthographic = false;
    float orthographicSize = 5;

    /// True when this camera draws renderers of `layer` (0 to 31).
    bool sees_layer(int layer) const;

    /// World to view matrix (view space looks down -Z, as OpenGL expects).
    glm::mat4 view_matrix() const;
    /// Perspective projection for a viewport of the given aspect ratio (width / height).
    glm::mat4 projection_matrix(float aspect) const;

    /// The first active, enabled camera on an object tagged "MainCamera", or nullptr.
    static Camera* main(const Engine& engine);
    /// Every active, enabled camera, by depth ascending (scene order among equal depths).
    static std::vector<Camera*> drawing_order(const Engine& engine);
    /// The same into `out` (emptied first), for a renderer that keeps its buffer across frames.
    static void drawing_order(const Engine& engine, std::vector<Camera*>& out);

    static void describe(ClassBuilder<Camera>& c);
};

}  // namespace fb::media

template <>
struct fb::EnumNames<fb::media::ClearFlags> {
    static std::vector<std::string> names();
};
