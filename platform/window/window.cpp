/*
 * Runs the game loop on a visible window. run_window checks for a display, opens a GameWindow and
 * repeats frame() with the measured length of the frame before. Each frame handles events, steps
 * the engine, pumps the sound and draws, in that order, so input reaches the step of its own frame
 * and the picture shows the result. Close and screenshot requests travel as flags: draw serves a
 * screenshot, and a close ends the loop.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <thread>

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/frame/frame_pacer.h"
#include "platform/frame/frame_stats.h"
#include "platform/render/frame_renderer.h"
#include "platform/window/audio_output.h"
#include "platform/window/gl_context.h"
#include "platform/window/input_devices.h"

namespace fb::window {

namespace {
constexpr double kMaxFrameSeconds = 1.0 / 3;  // a long stall counts as one slow frame

// SDL's offscreen driver accepts a swap interval but never waits.
bool driver_pretends_vsync() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string(driver) == "offscreen";
}

// A variable set to an empty string counts as not set.
bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

// Looks at the environment only, without connecting to anything; run_window checks the driver
// again once SDL has started.
bool display_available() {
    return env_set("SDL_VIDEODRIVER") || env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

GameWindow::GameWindow(Engine& engine, WindowOptions options)
    : engine_(engine), options_(std::move(options)) {}

std::unique_ptr<GameWindow> GameWindow::open(Engine& engine, const WindowOptions& options,
                                             std::string& error) {
    std::unique_ptr<GameWindow> w(new GameWindow(engine, options));
    GlWindow::Options gl;
    // A width or height of zero or less becomes 1.
    gl.width = std::max(options.width, 1);
    gl.height = std::max(options.height, 1);
    gl.fullscreen = options.fullscreen;
    gl.visible = true;
    w->window_ = GlWindow::open(gl, error);
    if (!w->window_) return nullptr;
    SDL_SetWindowMinimumSize(w->window_->sdl(), 320, 180);
    w->renderer_ = std::make_unique<render::FrameRenderer>();
    w->input_ = std::make_unique<InputDevices>(engine);
    w->audio_ = std::make_unique<AudioOutput>(engine);
    // Comes last because it uses both window_ and input_, and it gives the devices their sizes
    // before the first event.
    w->update_sizes();
    return w;
}

GameWindow::~GameWindow() {
    // The window goes last: the fence and the renderer are released while its context is current,
    // and the devices are gone before it too.
    audio_.reset();
    input_.reset();
    if (window_) window_->make_current();
    previous_frame_.release();
    renderer_.reset();
    window_.reset();
}

bool GameWindow::has_vsync() const {
    // Under the offscreen driver the swap interval is accepted, so the window's own answer is not
    // enough; false here makes run_window fall back to its frame cap.
    return window_->vsync() && !driver_pretends_vsync();
}

unsigned GameWindow::window_id() const {
    return SDL_GetWindowID(window_->sdl());
}

// The two sizes can differ on a high-density display, for example a 1280 by 720 window with a 2560
// by 1440 drawable. The engine lays out in drawable pixels, while the devices get both sizes to
// convert event positions.
void GameWindow::update_sizes() {
    window_->drawable_size(width_, height_);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_->sdl(), &ww, &wh);
    engine_.device().screen_width = width_;
    engine_.device().screen_height = height_;
    input_->set_sizes({static_cast<float>(ww), static_cast<float>(wh)},
                      {static_cast<float>(width_), static_cast<float>(height_)});
}

bool GameWindow::process_events(double real_seconds) {
    update_sizes();
    SDL_Event e;
    WindowRequests requests;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)
            requests.quit = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            update_sizes();
        // Repeats are skipped, so holding F3 toggles the overlay once. The key press still goes on
        // to the devices below.
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3)
            overlay_.toggle(engine_);
        input_->handle(e, requests);
    }
    input_->finish_events(real_seconds, window_->sdl());
    if (requests.toggle_fullscreen) {
        // SDL's desktop full-screen flag includes the plain full-screen bit, so either kind counts
        // as full and the toggle returns to a window.
        const bool full = SDL_GetWindowFlags(window_->sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_->sdl(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // Refreshed at once so that this frame's engine step already sees the new size.
        update_sizes();
    }
    if (requests.screenshot) screenshot_requested_ = true;
    if (requests.quit) closed_ = true;
    return !closed_;
}

void GameWindow::draw() {
    window_->make_current();
    update_sizes();
    render::bind_window_framebuffer();
    // One frame on the GPU at a time: wait for the one before before sending this one, so a
    // driver whose swap does not block cannot queue frames without end, and a software
    // rasteriser never holds two frames' binned triangles (megabytes each). The game's step
    // for this frame has already run beside the last one's drawing.
    previous_frame_.wait_for_previous();
    last_draw_calls_ = renderer_->draw(engine_, width_, height_).draw_calls;
    // Taken between drawing and swapping, because the back buffer's contents are undefined after a
    // swap. The flag is cleared first, so a failed save is not tried again on the next frame.
    if (screenshot_requested_) {
        screenshot_requested_ = false;
        save_screenshot();
    }
    window_->swap();
    // Marks the end of this frame's GPU work, which the next draw waits for.
    previous_frame_.mark();
}

bool GameWindow::frame(double real_seconds) {
    if (!process_events(real_seconds)) return false;
    // Asked again each frame, so a change made by the game takes effect on the next one.
    if (engine_.sleep_timeout() == SleepTimeout::NeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
    engine_.step(real_seconds);
    // After the step and before drawing, so the overlay's new figures are in this picture; they
    // reach back to the frame before, as run_window adds a frame's time after it ends.
    overlay_.update(engine_, stats_);
    audio_->pump(engine_, real_seconds);
    draw();
    return !closed_;
}

render::Image GameWindow::capture() {
    window_->make_current();
    return render::read_window_back_buffer(width_, height_);
}

std::filesystem::path GameWindow::save_screenshot() {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    // With no data folder, screenshots go under the current directory.
    const auto folder =
        (options_.data_dir.empty() ? std::filesystem::path(".") : options_.data_dir) /
        "screenshots";
    auto path = folder / (std::string("farebox-") + stamp + ".png");
    // The stamp counts whole seconds, so a second picture within the same second ends in -2 and a
    // third in -3, and no earlier file is overwritten.
    for (int n = 2; std::filesystem::exists(path); ++n)
        path = folder / (std::string("farebox-") + stamp + "-" + std::to_string(n) + ".png");
    std::string error;
    if (!render::save_png(capture(), path, error)) {
        engine_.log().error("screenshot not saved: " + error);
        return {};
    }
    engine_.log().debug("screenshot saved: " + path.string());
    return path;
}

int run_window(Engine& engine, const WindowOptions& options) {
    if (!display_available()) return kNoDisplayExitCode;
    std::string error;
    if (!init_sdl_video(error)) return kNoDisplayExitCode;
    // Without a display SDL may quietly pick its offscreen driver: that is no window either,
    // unless it was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string chosen = driver ? driver : "";
    if (!env_set("SDL_VIDEODRIVER") && (chosen == "offscreen" || chosen == "dummy"))
        return kNoDisplayExitCode;
    auto window = GameWindow::open(engine, options, error);
    if (!window) {
        std::cerr << "farebox: " << error << "\n";
        return 1;
    }
    // An explicit 0 stays uncapped even without vsync; with -1 the cap is 60 without vsync and
    // none with it.
    const int cap = options.fps_cap >= 0 ? options.fps_cap
                                          : (window->has_vsync() ? 0 : kDefaultFpsCap);
    FramePacer pacer(cap);
    FrameStats& stats = window->stats();
    if (!options.frame_stats_file.empty() && !stats.write_to(options.frame_stats_file.string())) {
        std::cerr << "farebox: cannot write frame statistics to \""
                  << options.frame_stats_file.string() << "\"\n";
        return 1;
    }
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto seconds = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
    double last = seconds();
    pacer.begin(last);
    // The first frame has no measured predecessor, so it is taken as a sixtieth of a second.
    double dt = 1.0 / 60;
    while (!engine.quit_requested()) {
        if (options.before_frame && !options.before_frame()) break;
        if (!window->frame(dt)) break;
        const double wait = pacer.wait_after_frame(seconds());
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        // Read after the wait, so the pause counts as frame time: 4 ms of work and a 12 ms wait
        // give 16 ms.
        const double now = seconds();
        stats.add(now - last, window->last_draw_calls());
        // The statistics keep the real length but the engine gets the bounded one: a 2 second
        // stall is recorded as 2 seconds and stepped as a third of one. The rest is dropped, not
        // caught up later.
        dt = std::min(now - last, kMaxFrameSeconds);
        last = now;
    }
    return 0;
}

}  // namespace fb::window
