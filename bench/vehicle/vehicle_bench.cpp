// What driving costs headless: frames of the vehicle test scene with the buses driving in circles
// under full control (input gathering over the widgets, drivetrain, wheeled body, physics),
// beside the same scene standing idle. The figure to watch: game seconds per real second.
#include <benchmark/benchmark.h>

#include "app/classes.h"
#include "platform/core/engine.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct DrivingScene {
    fb::MemoryStore store;
    fb::Engine engine;
    explicit DrivingScene(const char* scene = "vehicle_test") {
        fb::register_all_classes();
        engine.set_store(&store);
        engine.set_frames_drawn(false);  // headless: nothing draws
        engine.set_scene_source(std::make_unique<fb::JsonSceneSource>(fb::media::assets_dir()));
        engine.load_scene(scene);
        for (int i = 0; i < 30; ++i) engine.step(kFrame);
    }
};

void drive(benchmark::State& state, bool moving) {
    DrivingScene s;
    if (moving)
        for (auto* v : fb::vehicle::live_vehicles(s.engine)) v->drive(0.6f, 0, 0.5f);
    for (auto _ : state) s.engine.step(kFrame);
    state.counters["game_s_per_real_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}

void BM_ThreeBusesDriving(benchmark::State& state) {
    drive(state, true);
}
void BM_ThreeBusesStanding(benchmark::State& state) {
    drive(state, false);
}
// One bus out on the city's streets (the others parked), as in a level.
void BM_CityBusDriving(benchmark::State& state) {
    DrivingScene s("drive_city");
    auto buses = fb::vehicle::live_vehicles(s.engine);
    for (std::size_t i = 1; i < buses.size(); ++i) buses[i]->game_object().set_active(false);
    buses[0]->drive(0.4f, 0, 0.3f);
    for (auto _ : state) s.engine.step(kFrame);
    state.counters["game_s_per_real_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThreeBusesDriving);
BENCHMARK(BM_CityBusDriving);
BENCHMARK(BM_ThreeBusesStanding);

}  // namespace
