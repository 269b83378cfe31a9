/*
 * Draws frames into a framebuffer of its own, using the context of a hidden window. Each drawing
 * path goes through bind_target, which makes that context current and sizes the target; render
 * then reads the pixels back, while the timing calls wait for the GPU instead.
 */
#include "platform/window/offscreen_renderer.h"

#include "platform/core/engine.h"
#include "platform/render/frame_renderer.h"
#include "platform/window/gl_context.h"

namespace fb::window {

using render::FrameRenderer;
using render::Image;

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(std::string& error) {
    // The size here does not limit the frames: bind_target sizes the framebuffer to each request.
    GlWindow::Options options;
    options.width = 64;
    options.height = 64;
    options.visible = false;
    auto window = GlWindow::open(options, error);
    if (!window) return nullptr;
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
    r->window_ = std::move(window);
    r->frame_ = std::make_unique<FrameRenderer>();
    return r;
}

OffscreenRenderer::~OffscreenRenderer() {
    // The renderer and the target are released while the window still exists and its context is
    // current, since GL deletes objects in the current context.
    if (window_) window_->make_current();
    frame_.reset();
    release_target();
}

void OffscreenRenderer::release_target() {
    target_.release();
}

void OffscreenRenderer::bind_target(int width, int height) {
    window_->make_current();
    target_.bind(width, height);
}

void OffscreenRenderer::draw_frame(Engine& engine, int width, int height) {
    engine.device().screen_width = width;
    engine.device().screen_height = height;
    bind_target(width, height);
    stats_ = frame_->draw(engine, width, height);
}

Image OffscreenRenderer::render(Engine& engine, int width, int height) {
    draw_frame(engine, width, height);
    Image img = FrameRenderer::read_pixels(width, height);
    // Only after the read: read_pixels is given a size but no framebuffer, so the target must
    // still be bound.
    render::bind_window_framebuffer();
    return img;
}

void OffscreenRenderer::draw_and_finish(Engine& engine, int width, int height) {
    draw_frame(engine, width, height);
    render::finish_gpu();
}

void OffscreenRenderer::clear_and_finish(int width, int height) {
    bind_target(width, height);
    frame_->clear(width, height);
    render::finish_gpu();
}

std::string OffscreenRenderer::gl_renderer() const {
    window_->make_current();
    return render::gl_renderer_name();
}

}  // namespace fb::window
