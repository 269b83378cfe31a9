// Each of the ten levels played headless by the mission autopilot from a fresh saved game, as
// `farebox --autoplay --level N` plays it (1/60 s frames, the driver on the touch buttons),
// scene load included. The counter `x_real_time` is game seconds per wall second, scene load
// included; `x_after_load` leaves the load out (from the level's first frame on). A level must
// run at least 1000 times faster than real time for the level tests to stay quick.
//
//   ./level_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>

#include "app/autoplay/mission.h"
#include "app/classes.h"
#include "platform/core/engine.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"

namespace {

void BM_AutopilotLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const auto assets = fb::media::assets_dir();
    if (!std::filesystem::exists(assets / "scenes" / "Gamescene.json"))
        return state.SkipWithError("no Gamescene.json");
    fb::register_all_classes();
    double game_seconds = 0, wall_seconds = 0, playing_seconds = 0;
    int code = 0;
    for (auto _ : state) {
        fb::MemoryStore store;
        fb::Engine engine;
        engine.set_store(&store);
        engine.set_frames_drawn(false);  // as the headless game runs
        engine.set_scene_source(std::make_unique<fb::JsonSceneSource>(assets));
        std::ostringstream events;
        fb::autoplay::MissionOptions options;
        options.level = level;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        std::optional<Clock::time_point> first_frame;
        code = fb::autoplay::play_mission(
            engine, store, options,
            [&] {
                if (!first_frame) first_frame = Clock::now();
                engine.step(1.0 / 60);
            },
            events);
        const auto end = Clock::now();
        wall_seconds += std::chrono::duration<double>(end - start).count();
        playing_seconds += std::chrono::duration<double>(end - first_frame.value_or(start)).count();
        game_seconds += engine.time();
    }
    if (code != 0) return state.SkipWithError("the level was not completed");
    state.counters["game_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kAvgIterations);
    state.counters["x_real_time"] = game_seconds / wall_seconds;
    state.counters["x_after_load"] = game_seconds / playing_seconds;
}
BENCHMARK(BM_AutopilotLevel)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
