/*
 * Renders engine frames without a visible window, for reading back as images or for timing. A
 * hidden window supplies the GL context, while drawing goes to a colour and depth framebuffer
 * sized to the request. Each drawing call makes the context current, binds that target, remaking
 * it if the size changed, and hands over to FrameRenderer. render then copies the pixels out; the
 * two finishing calls wait for the GPU instead.
 */
#include "platform/render/offscreen_renderer.h"

#include "platform/core/engine.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl.h"
#include "platform/render/gl_context.h"

namespace fb::render {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(std::string& error) {
    GlWindow::Options options;
    // The window's size does not limit the frames, which go to the separate framebuffer.
    options.width = 64;
    options.height = 64;
    options.visible = false;
    auto window = GlWindow::open(options, error);
    if (!window) return nullptr;
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
    r->window_ = std::move(window);
    // Comes after the window, because building the FrameRenderer already creates GL objects and
    // needs a context.
    r->frame_ = std::make_unique<FrameRenderer>();
    return r;
}

OffscreenRenderer::~OffscreenRenderer() {
    // Deleting GL objects acts on the current context, so it is made current first. The frame
    // renderer and target then go while window_ still holds that context.
    if (window_) window_->make_current();
    frame_.reset();
    release_target();
}

void OffscreenRenderer::release_target() {
    if (!fbo_) return;
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
}

void OffscreenRenderer::bind_target(int width, int height) {
    window_->make_current();
    // Storage is remade just on a size change, so repeated frames of one size allocate nothing
    // here.
    if (width != width_ || height != height_) {
        release_target();
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

void OffscreenRenderer::draw_frame(Engine& engine, int width, int height) {
    // Set before drawing, so that code asking the device for its screen size during the frame gets
    // the size of this target.
    engine.device().screen_width = width;
    engine.device().screen_height = height;
    bind_target(width, height);
    stats_ = frame_->draw(engine, width, height);
}

Image OffscreenRenderer::render(Engine& engine, int width, int height) {
    draw_frame(engine, width, height);
    // Reads the bound framebuffer, so it relies on the draw leaving this target bound, and must
    // come before the unbinding below.
    Image img = FrameRenderer::read_pixels(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return img;
}

void OffscreenRenderer::draw_and_finish(Engine& engine, int width, int height) {
    draw_frame(engine, width, height);
    // GL calls can return before the GPU has done the work; waiting here lets a caller's timing
    // cover the whole frame.
    glFinish();
}

void OffscreenRenderer::clear_and_finish(int width, int height) {
    bind_target(width, height);
    frame_->clear(width, height);
    glFinish();
}

std::string OffscreenRenderer::gl_renderer() const {
    window_->make_current();
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "";
}

}  // namespace fb::render
