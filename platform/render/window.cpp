/*
 * Opens the game's window and runs its main loop. A frame takes the waiting events, steps the
 * engine, feeds the audio and draws, and its measured length becomes the time step of the next
 * one. Sizes are read afresh several times a frame, because the engine, the input devices and the
 * renderer work from the same numbers. Quit requests only set closed_, which travels back through
 * the return value of frame() and ends the loop in run_window().
 */
#include "platform/render/window.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/render/audio_output.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl.h"
#include "platform/render/gl_context.h"
#include "platform/render/input_devices.h"

namespace fb::render {

namespace {
constexpr double kMaxFrameSeconds = 1.0 / 3;  // a long stall counts as one slow frame

// A variable set to an empty text counts as not set.
bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

bool display_available() {
    return env_set("SDL_VIDEODRIVER") || env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

GameWindow::GameWindow(Engine& engine, WindowOptions options)
    : engine_(engine), options_(std::move(options)) {}

std::unique_ptr<GameWindow> GameWindow::open(Engine& engine, const WindowOptions& options,
                                             std::string& error) {
    std::unique_ptr<GameWindow> w(new GameWindow(engine, options));
    GlWindow::Options gl;
    gl.width = std::max(options.width, 1);
    gl.height = std::max(options.height, 1);
    gl.fullscreen = options.fullscreen;
    gl.visible = true;
    w->window_ = GlWindow::open(gl, error);
    if (!w->window_) return nullptr;
    SDL_SetWindowMinimumSize(w->window_->sdl(), 320, 180);
    w->renderer_ = std::make_unique<FrameRenderer>();
    w->input_ = std::make_unique<InputDevices>(engine);
    w->audio_ = std::make_unique<AudioOutput>(engine);
    // Writes through both window_ and input_, so it can run only once these exist.
    w->update_sizes();
    return w;
}

// The renderer must go while its GL context is current, so the window outlives it. window_ is null
// when opening failed.
GameWindow::~GameWindow() {
    audio_.reset();
    input_.reset();
    if (window_) window_->make_current();
    renderer_.reset();
    window_.reset();
}

unsigned GameWindow::window_id() const {
    return SDL_GetWindowID(window_->sdl());
}

// On a high-density display the window and its pixels differ, as in 1280x720 units over 2560x1440
// pixels. Input gets both sizes, since SDL reports mouse positions in window units while the
// engine is given pixels.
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
        // Done before the event is handed on, so input later in the queue is mapped with the new
        // size.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            update_sizes();
        input_->handle(e, requests);
    }
    input_->finish_events(real_seconds, window_->sdl());
    if (requests.toggle_fullscreen) {
        // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so either
        // full-screen mode tests true and is left for a window.
        const bool full = SDL_GetWindowFlags(window_->sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_->sdl(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        update_sizes();
    }
    if (requests.screenshot) screenshot_requested_ = true;
    if (requests.quit) closed_ = true;
    return !closed_;
}

void GameWindow::draw() {
    window_->make_current();
    update_sizes();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer_->draw(engine_, width_, height_);
    // The request waits from process_events() until here: the frame is complete, and after the
    // swap the back buffer's contents are undefined.
    if (screenshot_requested_) {
        screenshot_requested_ = false;
        save_screenshot();
    }
    window_->swap();
}

bool GameWindow::frame(double real_seconds) {
    if (!process_events(real_seconds)) return false;
    if (engine_.sleep_timeout() == SleepTimeout::NeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
    engine_.step(real_seconds);
    audio_->pump(engine_, real_seconds);
    draw();
    return !closed_;
}

Image GameWindow::capture() {
    window_->make_current();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    return FrameRenderer::read_pixels(width_, height_);
}

std::filesystem::path GameWindow::save_screenshot() {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const auto folder =
        (options_.data_dir.empty() ? std::filesystem::path(".") : options_.data_dir) /
        "screenshots";
    auto path = folder / (std::string("farebox-") + stamp + ".png");
    // Two pictures of the same second share a stamp; the second one gets -2, the third -3.
    for (int n = 2; std::filesystem::exists(path); ++n)
        path = folder / (std::string("farebox-") + stamp + "-" + std::to_string(n) + ".png");
    std::string error;
    if (!save_png(capture(), path, error)) {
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
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // Nothing has been measured before the first frame, so it counts as one sixtieth of a second.
    double dt = 1.0 / 60;
    while (!engine.quit_requested()) {
        if (options.before_frame && !options.before_frame()) break;
        if (!window->frame(dt)) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        // A stall of 2 s reaches the engine as 1/3 s, and as last moves to now the rest is not
        // made up later.
        dt = std::min(static_cast<double>(now - last) / frequency, kMaxFrameSeconds);
        last = now;
    }
    return 0;
}

}  // namespace fb::render
