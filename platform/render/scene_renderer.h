// Draws the scene's meshes for every active camera (by depth), with the scene's sun, ambient
// colour and fog. Owned by the frame renderer; create and destroy it with a GL context current.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace fb {
class Engine;
}
namespace fb::media {
class MeshRenderer;
class Camera;
}  // namespace fb::media

namespace fb::render {

class GpuCache;
class ShaderProgram;

class SceneRenderer {
  public:
    explicit SceneRenderer(GpuCache& cache);
    ~SceneRenderer();

    /// Draws every camera into the bound framebuffer of `width`×`height` pixels. With no camera
    /// the frame is cleared to black. Returns the number of meshes drawn.
    int draw(Engine& engine, int width, int height);

  private:
    struct Item {
        media::MeshRenderer* renderer;
        glm::mat4 model;
        float distance;
        bool transparent;
    };
    int draw_camera(Engine& engine, media::Camera& camera, int width, int height);

    GpuCache& cache_;
    std::unique_ptr<ShaderProgram> shader_;
    std::vector<Item> items_;  // reused every frame
    std::vector<media::MeshRenderer*> renderers_;
};

}  // namespace fb::render
