// The framebuffers a frame is drawn into and read back from, and the GPU waits around a frame:
// the GL side of the windows that hold a context (platform/window's game window and offscreen
// renderer), so they need no OpenGL of their own. Every call needs the window's GL context
// current on the calling thread.
#pragma once

#include <string>

#include "platform/render/image.h"

namespace fb::render {

/// Binds the window's own framebuffer (its back buffer) for drawing and reading.
void bind_window_framebuffer();
/// Reads the window's back buffer (as last drawn, before the swap) back, rows from the top.
Image read_window_back_buffer(int width, int height);
/// Waits until the GPU has finished every command given so far (for timings).
void finish_gpu();
/// The renderer string of the current context ("llvmpipe ..."), "" when it gives none.
std::string gl_renderer_name();

/// A colour and depth framebuffer in GPU memory, made at the size first bound and remade when
/// the size changes. release() (or the destructor) needs its context current.
class OffscreenFramebuffer {
  public:
    OffscreenFramebuffer() = default;
    ~OffscreenFramebuffer();
    OffscreenFramebuffer(const OffscreenFramebuffer&) = delete;
    OffscreenFramebuffer& operator=(const OffscreenFramebuffer&) = delete;

    /// Binds it for drawing and reading at `width`×`height`.
    void bind(int width, int height);
    /// Frees the GPU memory (bind makes it again).
    void release();

  private:
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

/// Keeps the GPU at most one frame behind the game: a driver whose swap does not block would
/// otherwise let frames (and their memory) queue without end. release() (or the destructor)
/// needs its context current.
class FrameFence {
  public:
    FrameFence() = default;
    ~FrameFence();
    FrameFence(const FrameFence&) = delete;
    FrameFence& operator=(const FrameFence&) = delete;

    /// Waits (a second at most) for the frame marked last to finish on the GPU.
    void wait_for_previous();
    /// Marks the end of the frame just given to the GPU (after the swap).
    void mark();
    void release();

  private:
    void* fence_ = nullptr;  // GLsync
};

}  // namespace fb::render
