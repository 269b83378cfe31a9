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
class LineRibbon;
class StaticBatch;
}  // namespace fb::media

namespace fb::render {

class GpuCache;
struct GpuMesh;
class ShaderProgram;
class LightingUniforms;
class SkyPass;
class RenderTargets;
class DynamicMeshes;
class MergedDraws;

/// What the last frame drew.
struct SceneStats {
    int draw_calls = 0;      ///< meshes drawn, a static batch's group counting once
    int gl_draws = 0;        ///< draws sent, small meshes merged into one counting once
    int culled = 0;          ///< renderers, ribbons and groups left out by the cameras' views
    int target_cameras = 0;  ///< cameras that drew into render targets
    int triangles = 0;       ///< triangles sent to the GPU, every camera's
};

class SceneRenderer {
  public:
    explicit SceneRenderer(GpuCache& cache);
    ~SceneRenderer();

    /// Draws every camera into the bound framebuffer of `width`×`height` pixels, those with a
    /// target texture first into their render targets. With no camera the frame is cleared to
    /// black. Returns the number of draw calls.
    int draw(Engine& engine, int width, int height);
    const SceneStats& last_stats() const { return stats_; }
    /// The pictures cameras drew into by name (for the widgets that show them).
    const RenderTargets& targets() const { return *targets_; }
    /// Whether small meshes drawn on their own are merged into one draw per look (the default;
    /// off draws each by itself, to compare).
    void set_merging(bool on) { merging_ = on; }

  private:
    struct Item {
        const GpuMesh* mesh;
        unsigned texture;
        glm::mat4 model;
        Color color;
        glm::vec4 uv_transform;  ///< scale xy, offset zw
        float distance;
        bool transparent;
        float emission = 0;  ///< how much of the colour shows unlit
        /// A small library mesh drawn on its own, which may be merged with others like it.
        const GpuMesh* mergeable = nullptr;
        int meshes = 1;  ///< renderers it draws (more when merged)
    };
    /// A look that small meshes of one camera's frame are merged by.
    struct MergeKey {
        unsigned texture;
        float emission, alpha;
        int members = 0;
        int merged = -1;     ///< of merged_, once opened
        std::size_t at = 0;  ///< where its draw stands in the drawing order
    };
    struct Uniforms {
        int model, view, projection, normal_matrix, uv_transform, color, emission;
    };
    int draw_camera(Engine& engine, const media::Camera& camera, int width, int height);
    /// Fills items_ with what `camera` sees, in drawing order.
    void gather(Engine& engine, const media::Camera& camera, const glm::mat4& view_projection,
                float projection_scale);
    /// Adds the visible groups of the static batches and the line ribbons to items_.
    void gather_batches_and_ribbons(Engine& engine, const media::Camera& camera,
                                    const glm::mat4& view_projection);
    /// Merges the small meshes of items_ that share a look into one draw each.
    void merge_small_items();
    /// Finds this frame's renderers, ribbons and batches (the same for every camera).
    void find_drawables(Engine& engine);
    /// Draws the cameras that have a target texture into their render targets.
    void draw_target_cameras(Engine& engine);

    GpuCache& cache_;
    std::unique_ptr<ShaderProgram> shader_;
    Uniforms uniforms_{};
    std::unique_ptr<LightingUniforms> lighting_uniforms_;
    std::unique_ptr<SkyPass> sky_;
    SceneLighting lighting_;  // this frame's
    // Kept across frames so a frame reuses their storage.
    std::vector<media::Camera*> cameras_;
    std::vector<media::MeshRenderer*> renderers_;
    std::vector<media::LineRibbon*> ribbons_;
    std::vector<media::StaticBatch*> batches_;
    std::vector<Item> items_;
    std::unique_ptr<RenderTargets> targets_;
    std::unique_ptr<DynamicMeshes> dynamic_;
    std::unique_ptr<MergedDraws> merged_;
    std::vector<MergeKey> merge_keys_;
    std::vector<Item> merged_items_;
    SceneStats stats_;
    bool merging_ = true;
};

}  // namespace fb::render
