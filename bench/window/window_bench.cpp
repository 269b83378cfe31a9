// The windowed game under a driver whose swap never waits (SDL's offscreen driver on llvmpipe):
// the main menu run the way the window's frame loop runs it, with the 60 fps cap and with none.
// Reports the frame-time figures of FrameStats (fps, p99) and the resident memory at the end,
// which must stay flat: the GPU is kept within a frame of the game either way.
//
//   ./window_bench     (sets SDL_VIDEODRIVER=offscreen itself)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "app/classes.h"
#include "platform/core/engine.h"
#include "platform/frame/frame_pacer.h"
#include "platform/frame/frame_stats.h"
#include "platform/media/assets.h"
#include "platform/window/window.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"

namespace {

double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
    return 0;
}

void BM_WindowedMenu(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static const bool registered = [] {
        fb::register_all_classes();
        fb::media::set_assets_dir(FAREBOX_SOURCE_ASSETS);
        return true;
    }();
    (void)registered;
    fb::MemoryStore store;
    fb::Engine engine;
    engine.set_store(&store);
    engine.set_scene_source(std::make_unique<fb::JsonSceneSource>(FAREBOX_SOURCE_ASSETS));
    if (!engine.load_scene("MainMenu")) return state.SkipWithError("no main menu");
    std::string error;
    auto window = fb::window::GameWindow::open(engine, {}, error);
    if (!window) return state.SkipWithError(error.c_str());

    using Clock = std::chrono::steady_clock;
    const auto seconds = [] {
        return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    };
    fb::FramePacer pacer(static_cast<double>(state.range(0)));
    fb::FrameStats stats;
    for (auto _ : state) {
        double last = seconds();
        pacer.begin(last);
        for (int i = 0; i < 600; ++i) {
            window->frame(1.0 / 60);
            const double wait = pacer.wait_after_frame(seconds());
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            const double now = seconds();
            stats.add(now - last, window->last_draw_calls());
            last = now;
        }
    }
    state.counters["fps"] = stats.fps();
    state.counters["p99_ms"] = stats.p99_ms();
    state.counters["draw_calls"] = stats.draw_calls();
    state.counters["rss_mb"] = resident_mb();
}
BENCHMARK(BM_WindowedMenu)->Arg(60)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
