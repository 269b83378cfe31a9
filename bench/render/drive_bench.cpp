// A driving frame at 1280×720 on the software renderer (llvmpipe through SDL's offscreen
// driver): the code-built city of 3000 buildings on a street grid, the bus driving up a street
// at 12 m/s with the chase camera behind it and the minimap in the corner, beside a clear-only
// frame in the same run. Each frame ends with glFinish, so its time is the whole drawing. The
// city is drawn as static batches, and once more one mesh at a time for comparison. Counters:
// the median and 95th-percentile frame in ms, draw calls and what the views culled.
//
//   SDL_VIDEODRIVER=offscreen ./drive_bench
//   LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen ./drive_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "app/classes.h"
#include "app/demo/drive_demo.h"
#include "platform/core/engine.h"
#include "platform/media/static_batch.h"
#include "bench/support/offscreen_renderer.h"
#include "platform/window/offscreen_renderer.h"

namespace {

constexpr int kW = 1280, kH = 720;
constexpr double kFrame = 1.0 / 60;
constexpr float kSpeed = 12;  // metres a second

fb::window::OffscreenRenderer* renderer() {
    return fb::bench::offscreen_renderer("drive_bench");
}

struct City {
    fb::Engine engine;
    fb::demo::DriveDemo demo;
    float driven = 0;
    explicit City(bool batched, bool drawn = true) {
        fb::register_all_classes();
        engine.set_frames_drawn(drawn);
        fb::demo::DriveDemoOptions options;
        options.batched = batched;
        demo = fb::demo::build_drive_demo(engine, options);
        engine.step(kFrame);
    }
    /// One frame of driving: the bus moves on up its street (back to the start at the end).
    void drive() {
        driven += kSpeed * static_cast<float>(kFrame);
        if (driven > demo.block_pitch * 20) driven = 0;
        fb::demo::place_bus_along_street(demo, driven);
        engine.step(kFrame);
    }
};

/// Times each iteration of `frame` and reports the median and 95th percentile in ms.
template <class Frame>
void timed_frames(benchmark::State& state, Frame&& frame) {
    std::vector<double> ms;
    ms.reserve(4096);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

void BM_ClearOnlyFrame(benchmark::State& state) {
    auto* r = renderer();
    if (!r) return state.SkipWithError("no GL context");
    timed_frames(state, [&] { r->clear_and_finish(kW, kH); });
    state.SetLabel("1280x720");
}
BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void driving_frame(benchmark::State& state, bool batched) {
    auto* r = renderer();
    if (!r) return state.SkipWithError("no GL context");
    City city(batched);
    r->draw_and_finish(city.engine, kW, kH);  // uploads meshes, textures and batches
    int draws = 0, culled = 0;
    timed_frames(state, [&] {
        city.drive();
        r->draw_and_finish(city.engine, kW, kH);
        draws += r->last_stats().scene.draw_calls;
        culled += r->last_stats().scene.culled;
    });
    const double n = static_cast<double>(state.iterations());
    state.counters["draw_calls"] = draws / n;
    state.counters["culled"] = culled / n;
    state.counters["buildings"] = city.demo.buildings;
    state.SetLabel(batched ? "1280x720, static batches" : "1280x720, one draw per mesh");
}

void BM_DrivingFrame(benchmark::State& state) {
    driving_frame(state, true);
}
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_DrivingFrameUnbatched(benchmark::State& state) {
    driving_frame(state, false);
}
BENCHMARK(BM_DrivingFrameUnbatched)->Unit(benchmark::kMillisecond)->MinTime(3.0);

/// The frame's game step alone (cameras, minimap), as a headless run pays it: nothing draws,
/// so the batch keeps no watch on its members.
void BM_DrivingStepOnly(benchmark::State& state) {
    City city(true, false);
    timed_frames(state, [&] { city.drive(); });
    state.SetLabel("no drawing");
}
BENCHMARK(BM_DrivingStepOnly)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
