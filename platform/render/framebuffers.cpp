/*
 * Wraps the GL calls a window needs around a frame: binding and reading its back buffer, an
 * offscreen target and a fence that limits how far the GPU lags. An OffscreenFramebuffer makes its
 * storage inside bind and reuses it while the size stays the same. A FrameFence is used in a
 * cycle: wait_for_previous, draw and swap, then mark. In both classes a zero handle means nothing
 * is held, so release can be called again.
 */
#include "platform/render/framebuffers.h"

#include "platform/render/frame_renderer.h"
#include "platform/render/gl.h"

namespace fb::render {

void bind_window_framebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Image read_window_back_buffer(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The read buffer is state of the bound framebuffer, so this follows the bind.
    glReadBuffer(GL_BACK);
    return FrameRenderer::read_pixels(width, height);
}

void finish_gpu() {
    glFinish();
}

std::string gl_renderer_name() {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, which a std::string cannot be built from.
    return s ? s : "";
}

OffscreenFramebuffer::~OffscreenFramebuffer() {
    release();
}

void OffscreenFramebuffer::release() {
    // The three objects are made and freed together, so fbo_ alone tells whether they exist.
    if (!fbo_) return;
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

void OffscreenFramebuffer::bind(int width, int height) {
    if (!fbo_ || width != width_ || height != height_) {
        release();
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

FrameFence::~FrameFence() {
    release();
}

void FrameFence::wait_for_previous() {
    if (!fence_) return;
    auto* fence = static_cast<GLsync>(fence_);
    // The timeout is in nanoseconds, so this is one second. The flush bit sends the fence itself
    // to the GPU; without it the wait could run out on a command never submitted. The result is
    // not looked at: after a timeout the frame goes on.
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
    glDeleteSync(fence);
    fence_ = nullptr;
}

void FrameFence::mark() {
    // Drops a fence that was never waited for, which would otherwise leak when overwritten.
    release();
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void FrameFence::release() {
    if (fence_) glDeleteSync(static_cast<GLsync>(fence_));
    fence_ = nullptr;
}

}  // namespace fb::render
