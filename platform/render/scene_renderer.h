// Draws the scene's meshes for every active camera (by depth), with the scene's sun, ambient
// colour and fog. Owned by the frame renderer; create and destroy it with a GL context current.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/scene_lighting.h"

namespace fb {
class Engine;
}
namespace fb::media {
class MeshRenderer;
class Camera;
}  // namespace fb::media

namespace fb::render {

class GpuCache;
struct GpuMesh;
class ShaderProgram;
class LightingUniforms;
class SkyPass;

class SceneRenderer {
  public:
    explicit SceneRenderer(GpuCache& cache);
    ~SceneRenderer();

    /// Draws every camera into the bound framebuffer of `width`×`height` pixels. With no camera
    /// the frame is cleared to black. Returns the number of meshes drawn.
    int draw(Engine& engine, int width, int height);

  private:
    struct Item {
        const media::MeshRenderer* renderer;
        const GpuMesh* mesh;
        unsigned texture;
        glm::mat4 model;
        float distance;
        bool transparent;
    };
    struct Uniforms {
        int model, view, projection, normal_matrix, uv_transform, color, emission;
    };
    int draw_camera(Engine& engine, const media::Camera& camera, int width, int height);
    /// Fills items_ with what `camera` sees, in drawing order.
    void gather(Engine& engine, const media::Camera& camera, const glm::mat4& view_projection,
                float projection_scale);

    GpuCache& cache_;
    std::unique_ptr<ShaderProgram> shader_;
    Uniforms uniforms_{};
    std::unique_ptr<LightingUniforms> lighting_uniforms_;
    std::unique_ptr<SkyPass> sky_;
    SceneLighting lighting_;  // this frame's
    // Kept across frames so a frame reuses their storage.
    std::vector<media::Camera*> cameras_;
    std::vector<media::MeshRenderer*> renderers_;
    std::vector<Item> items_;
};

}  // namespace fb::render
