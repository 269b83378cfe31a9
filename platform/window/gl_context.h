// A window with an OpenGL 3.3 core context, through SDL. Owned by whoever draws: the game
// window (visible, resizable) or the offscreen renderer (hidden). Internal to platform/window.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace fb::window {

class GlWindow {
  public:
    struct Options {
        int width = 1280, height = 720;
        bool visible = true;
        bool fullscreen = false;
        std::string title = "Farebox";
    };
    /// Opens the window and its context; nullptr with `error` set when it cannot.
    static std::unique_ptr<GlWindow> open(const Options& options, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    /// Size of the drawable surface in pixels (may differ from the window size on HiDPI).
    void drawable_size(int& width, int& height) const;
    void make_current() const;
    void swap() const;
    /// The driver took a swap interval of 1: swaps wait for the display (unless the driver
    /// only pretends, as SDL's offscreen one does).
    bool vsync() const { return vsync_; }

  private:
    GlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
};

/// Initialises SDL's video (once per process, kept until exit); false with `error` set.
bool init_sdl_video(std::string& error);

}  // namespace fb::window
