// Draws one whole frame: the 3D view of every camera, then the user interface on top. Owns the
// GPU caches and both renderers; made by the game window or the offscreen renderer once their
// GL context is current, and destroyed before that context.
#pragma once

#include <memory>

#include "platform/render/image.h"
#include "platform/render/scene_renderer.h"

namespace fb {
class Engine;
namespace ui {
class Layout;
}
}  // namespace fb

namespace fb::render {

class GpuCache;
class SceneRenderer;
class UiRenderer;

class FrameRenderer {
  public:
    FrameRenderer();
    ~FrameRenderer();

    SceneRenderer& scene() { return *scene_; }

    struct Stats {
        int meshes = 0;
        int ui_quads = 0;
        SceneStats scene;    ///< draw calls, culled drawables, render-target cameras
        int draw_calls = 0;  ///< the scene's and one per widget texture batch
    };
    /// Draws the engine's scene and widgets into the bound framebuffer of `width`×`height`.
    Stats draw(Engine& engine, int width, int height);
    /// Clears the bound framebuffer only (a baseline for frame timings).
    void clear(int width, int height);
    /// Reads the bound framebuffer back (rows from the top).
    static Image read_pixels(int width, int height);

  private:
    // In this order, so both renderers are destroyed before the cache they draw from.
    std::unique_ptr<GpuCache> cache_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<ui::Layout> layout_;  // kept between frames so laying out reuses its storage
};

}  // namespace fb::render
