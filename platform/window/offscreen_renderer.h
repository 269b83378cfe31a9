// Renders frames of a running engine into memory, without showing a window: for the render
// tests, the frame-time benchmark and scripted screenshots. A hidden SDL window holds its GL
// context (SDL_VIDEODRIVER=offscreen needs no X server); platform/render draws the frame into
// its own offscreen framebuffer and reads it back.
#pragma once

#include <memory>
#include <string>

#include "platform/render/frame_renderer.h"
#include "platform/render/framebuffers.h"
#include "platform/render/image.h"

namespace fb {
class Engine;
}

namespace fb::window {

class GlWindow;

class OffscreenRenderer {
  public:
    /// nullptr with `error` set when no GL context can be made.
    static std::unique_ptr<OffscreenRenderer> create(std::string& error);
    ~OffscreenRenderer();

    /// Draws the engine's current scene at `width`×`height` and reads it back. Also sets the
    /// engine's screen size to match, so the widgets' layout is the one drawn.
    render::Image render(Engine& engine, int width, int height);
    /// Draws without reading back, and waits for the GPU to finish (for timings).
    void draw_and_finish(Engine& engine, int width, int height);
    /// Clears the frame only, and waits for the GPU to finish (the timing baseline).
    void clear_and_finish(int width, int height);
    /// What the last drawn frame drew (draw calls, culled drawables, ...).
    const render::FrameRenderer::Stats& last_stats() const { return stats_; }
    /// The renderer version string of the GL context ("llvmpipe ...").
    std::string gl_renderer() const;

  private:
    OffscreenRenderer() = default;
    void bind_target(int width, int height);
    void release_target();
    /// Sizes the engine's screen to the frame and draws it into the bound target.
    void draw_frame(Engine& engine, int width, int height);

    std::unique_ptr<GlWindow> window_;
    std::unique_ptr<render::FrameRenderer> frame_;
    render::FrameRenderer::Stats stats_;
    render::OffscreenFramebuffer target_;
};

}  // namespace fb::window
