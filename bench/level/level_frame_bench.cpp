// Frames of the gameplay scene at 1280×720 on the software renderer (llvmpipe through SDL's
// offscreen driver), beside a clear-only frame on the same machine:
// - boarding: the boarding camera on the bus at the stop, the city around it, the passengers
//   walking in and the driving screen's canvas;
// - driving: the mission autopilot driving level 3 through the city, the chase camera behind the
//   bus and the minimap in its corner (only frames with the bus moving are timed).
// Each frame ends with glFinish, so the time is the whole frame's drawing. Counters: the median
// and 95th-percentile frame in ms, draw calls and what the views culled.
//
//   SDL_VIDEODRIVER=offscreen ./level_frame_bench
//   LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen ./level_frame_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/autoplay/mission.h"
#include "app/classes.h"
#include "bench/support/offscreen_renderer.h"
#include "level/player.h"
#include "menus/level_selection.h"
#include "platform/core/engine.h"
#include "platform/media/assets.h"
#include "platform/window/offscreen_renderer.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"
#include "platform/ui/pointer.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

constexpr int kW = 1280, kH = 720;

fb::window::OffscreenRenderer* renderer() {
    return fb::bench::offscreen_renderer("level_frame_bench");
}

/// Level 3 (index 2) with its passengers walking in at the pick-up stop.
struct Boarding {
    fb::MemoryStore store;
    fb::Engine engine;
    bool ready = false;
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.step(1.0 / 60);
    }
    Boarding() {
        const auto assets = fb::media::assets_dir();
        if (!std::filesystem::exists(assets / "scenes" / "Gamescene.json")) return;
        fb::register_all_classes();
        engine.set_store(&store);
        engine.set_scene_source(std::make_unique<fb::JsonSceneSource>(assets));
        engine.device().screen_width = kW;
        engine.device().screen_height = kH;
        fb::LevelSelection::Levelno = 2;
        if (!engine.load_scene("Gamescene")) return;
        run(0.1);
        const fb::Vec2 screen{kW, kH};
        if (!fb::ui::press_by_path(engine, "Canvas/StartButton", screen).ok) return;
        run(1);
        fb::Player* player = fb::Player::instance.get();
        if (!player) return;
        player->pick();  // as the pick-up zone would
        run(4.2);
        if (!fb::ui::press_by_path(engine, "Canvas/OpenDoor", screen).ok) return;
        run(1);
        ready = player->MovingMen[0]->active_in_hierarchy();
    }
};

/// Level 3 played by the mission autopilot; `drive_on` runs frames until the bus is moving on
/// the driving screen (the level starts over when it ends).
struct Driving {
    fb::MemoryStore store;
    fb::Engine engine;
    std::ostringstream events;
    std::unique_ptr<fb::autoplay::MissionPlayer> mission;
    bool ready = false;
    Driving() {
        const auto assets = fb::media::assets_dir();
        if (!std::filesystem::exists(assets / "scenes" / "Gamescene.json")) return;
        fb::register_all_classes();
        engine.set_store(&store);
        engine.set_scene_source(std::make_unique<fb::JsonSceneSource>(assets));
        engine.device().screen_width = kW;
        engine.device().screen_height = kH;
        ready = drive_on(60 * 120);
    }
    static bool moving(fb::Engine& e) {
        for (auto* v : fb::vehicle::live_vehicles(e))
            if (v->controls_shown() && v->forward_speed() > 3) return true;
        return false;
    }
    /// One frame, then more until the bus moves (at most `limit` frames); false if it never does.
    bool drive_on(int limit = 60 * 60) {
        for (int i = 0; i < limit; ++i) {
            if (!mission || !mission->before_frame()) {
                events.str("");
                mission =
                    std::make_unique<fb::autoplay::MissionPlayer>(engine, store, options(), events);
                if (!mission->begin()) return false;
            }
            engine.step(1.0 / 60);
            if (i > 0 && moving(engine)) return true;
        }
        return false;
    }
    static fb::autoplay::MissionOptions options() {
        fb::autoplay::MissionOptions o;
        o.level = 2;
        return o;
    }
};

/// Frame times: the median and 95th percentile of the wall time in ms, and the CPU time of the
/// whole process per frame (the rasteriser's threads too), which says more than the wall time
/// on a loaded machine.
class FrameTimes {
  public:
    FrameTimes() { ms_.reserve(4096); }
    template <class Frame>
    void time(Frame&& frame) {
        const double cpu0 = process_cpu_ms();
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        ms_.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        cpu_ms_ += process_cpu_ms() - cpu0;
    }
    void report(benchmark::State& state) {
        if (ms_.empty()) return;
        std::sort(ms_.begin(), ms_.end());
        state.counters["median_ms"] = ms_[ms_.size() / 2];
        state.counters["p95_ms"] = ms_[std::min(ms_.size() - 1, ms_.size() * 95 / 100)];
        state.counters["all_threads_cpu_ms"] = cpu_ms_ / static_cast<double>(ms_.size());
    }

  private:
    static double process_cpu_ms() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    }
    std::vector<double> ms_;
    double cpu_ms_ = 0;
};

/// Times each iteration of `frame`.
template <class Frame>
void timed_frames(benchmark::State& state, Frame&& frame) {
    FrameTimes times;
    for (auto _ : state) times.time(frame);
    times.report(state);
}

/// Per frame, from the renderer's stats: meshes and widget batches drawn, the draws the scene
/// sent (small meshes merged), what the views culled, and the triangles sent.
struct DrawCounts {
    double draws = 0, gl_draws = 0, culled = 0, triangles = 0;
    void add(const fb::window::OffscreenRenderer& r) {
        draws += r.last_stats().draw_calls;
        gl_draws += r.last_stats().scene.gl_draws;
        culled += r.last_stats().scene.culled;
        triangles += r.last_stats().scene.triangles;
    }
    void report(benchmark::State& state) const {
        const double n =
            static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["draw_calls"] = draws / n;
        state.counters["scene_gl_draws"] = gl_draws / n;
        state.counters["culled"] = culled / n;
        state.counters["triangles"] = triangles / n;
    }
};

void BM_ClearOnlyFrame(benchmark::State& state) {
    auto* r = renderer();
    if (!r) return state.SkipWithError("no GL context");
    timed_frames(state, [&] { r->clear_and_finish(kW, kH); });
    state.SetLabel("1280x720");
}
BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_BoardingFrame(benchmark::State& state) {
    auto* r = renderer();
    if (!r) return state.SkipWithError("no GL context");
    static Boarding boarding;
    if (!boarding.ready) return state.SkipWithError("the boarding did not begin");
    r->draw_and_finish(boarding.engine, kW, kH);  // uploads meshes, textures and glyph atlases
    DrawCounts counts;
    timed_frames(state, [&] {
        r->draw_and_finish(boarding.engine, kW, kH);
        counts.add(*r);
    });
    counts.report(state);
    state.SetLabel("1280x720, Gamescene level 3 boarding");
}
BENCHMARK(BM_BoardingFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DrivingFrame(benchmark::State& state) {
    auto* r = renderer();
    if (!r) return state.SkipWithError("no GL context");
    static Driving driving;
    if (!driving.ready) return state.SkipWithError("the bus never drove off");
    r->draw_and_finish(driving.engine, kW, kH);  // uploads meshes, textures and glyph atlases
    DrawCounts counts;
    FrameTimes times;
    for (auto _ : state) {
        state.PauseTiming();  // the game's frames are not the drawing's
        if (!driving.drive_on()) {
            state.SkipWithError("the bus stopped driving");
            break;
        }
        state.ResumeTiming();
        times.time([&] { r->draw_and_finish(driving.engine, kW, kH); });
        counts.add(*r);
    }
    times.report(state);
    counts.report(state);
    state.SetLabel("1280x720, Gamescene level 3 driving, chase camera and minimap");
}
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
