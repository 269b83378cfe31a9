// The game in a window: opens a resizable SDL2 window with an OpenGL context, runs the frame
// loop (devices, engine step, sound, drawing) until the game quits or the window closes. The
// drawing itself is platform/render's frame renderer, into this window's context. The app
// creates the engine and loads the first scene, then calls run_window; GameWindow is the same
// loop in parts for tests that drive a window event by event.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/frame/frame_stats.h"
#include "platform/render/framebuffers.h"
#include "platform/render/image.h"
#include "platform/window/frame_stats_overlay.h"

namespace fb {
class Engine;
}
namespace fb::render {
class FrameRenderer;
}

namespace fb::window {

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::filesystem::path data_dir;  ///< F12 screenshots go to <data_dir>/screenshots
    /// Frames per second at most, 0 for none; below 0: kDefaultFpsCap when the driver gives no
    /// vsync, else none (the swap waits for the display).
    int fps_cap = -1;
    /// When set, one JSON line of frame time and draw calls per frame is written there.
    std::filesystem::path frame_stats_file;
    /// Called before each frame (an autopilot watching and acting); false closes the window.
    std::function<bool()> before_frame;
};

/// The frame cap where the driver's swap does not wait for the display.
constexpr int kDefaultFpsCap = 60;

/// Exit code when there is no display to open a window on (the app then explains --headless).
constexpr int kNoDisplayExitCode = 3;

/// Runs the game in a window. Returns the process exit code: 0 when the game quit or the window
/// was closed, kNoDisplayExitCode (printing nothing) when there is no display, 1 when the
/// window or its OpenGL context cannot be made (with a line on standard error).
int run_window(Engine& engine, const WindowOptions& options);

/// True when a display is reachable (X11 or Wayland), or SDL_VIDEODRIVER names a driver.
bool display_available();

class InputDevices;
class AudioOutput;
class GlWindow;

class GameWindow {
  public:
    /// Opens the window; nullptr with `error` set when it cannot.
    static std::unique_ptr<GameWindow> open(Engine& engine, const WindowOptions& options,
                                            std::string& error);
    ~GameWindow();

    /// Handles every pending window and device event. Returns false once the window closed.
    bool process_events(double real_seconds);
    /// One whole frame of `real_seconds`: events, engine step, sound, drawing. Returns false
    /// once the window closed.
    bool frame(double real_seconds);
    /// Draws the current state and shows it (no engine step).
    void draw();
    /// Reads the last drawn frame back.
    render::Image capture();
    /// Saves a screenshot into the data folder; returns its path ("" on failure, logged).
    std::filesystem::path save_screenshot();
    /// SDL's id of the window (for events addressed to it).
    unsigned window_id() const;
    int drawable_width() const { return width_; }
    /// The driver gives vsync (swaps wait for the display).
    bool has_vsync() const;
    /// Frame-time figures of this window (fed by the frame loop; F3 shows them).
    FrameStats& stats() { return stats_; }
    int last_draw_calls() const { return last_draw_calls_; }
    /// The F3 overlay of stats() (shown or not).
    const FrameStatsOverlay& overlay() const { return overlay_; }
    int drawable_height() const { return height_; }

  private:
    GameWindow(Engine& engine, WindowOptions options);
    void update_sizes();

    Engine& engine_;
    WindowOptions options_;
    std::unique_ptr<GlWindow> window_;
    std::unique_ptr<render::FrameRenderer> renderer_;
    std::unique_ptr<InputDevices> input_;
    std::unique_ptr<AudioOutput> audio_;
    FrameStats stats_;
    FrameStatsOverlay overlay_;
    int last_draw_calls_ = 0;
    render::FrameFence previous_frame_;  // the frame before, waited for before the next is drawn
    int width_ = 0, height_ = 0;
    bool screenshot_requested_ = false;
    bool closed_ = false;
};

}  // namespace fb::window
