// What the service threads cost a frame: idle workers should cost next to nothing, a job handed
// to a worker and answered through the executor costs one round trip to the other thread, and
// an analytics event includes its line appended to the events file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/analytics/analytics_service.h"
#include "platform/core/engine.h"
#include "platform/core/service_worker.h"

namespace {

constexpr double kFrame = 1.0 / 60;

/// Frame cost of an empty engine with `n` idle service workers.
void BM_FrameWithIdleWorkers(benchmark::State& state) {
    fb::Engine engine;
    std::vector<std::unique_ptr<fb::ServiceWorker>> workers;
    for (int i = 0; i < state.range(0); ++i)
        workers.push_back(std::make_unique<fb::ServiceWorker>(engine, "idle"));
    for (auto _ : state) engine.step(kFrame);
}
BENCHMARK(BM_FrameWithIdleWorkers)->Arg(0)->Arg(1)->Arg(2);

/// One job per frame: scheduled on the main thread, run on the worker, answered on the main
/// thread through the executor, all inside one frame.
void BM_JobRoundTrip(benchmark::State& state) {
    fb::Engine engine;
    fb::ServiceWorker worker(engine, "ads");
    long answers = 0;
    for (auto _ : state) {
        worker.schedule(0,
                        [&engine, &answers] { engine.executor().post([&answers] { ++answers; }); });
        engine.step(kFrame);
    }
    if (answers != static_cast<long>(state.iterations())) state.SkipWithError("answers missing");
}
BENCHMARK(BM_JobRoundTrip);

/// One analytics event per frame, received by the service and appended to its file.
void BM_AnalyticsEventPerFrame(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("farebox-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        fb::Engine engine;
        engine.set_data_dir(dir.string());
        auto& service = engine.service<fb::analytics::AnalyticsService>();
        service.settings().send_seconds = 0;
        service.set_analytics_collection_enabled(true);
        for (auto _ : state) {
            service.log_event("MainMenu_Screen_Opened");
            engine.step(kFrame);
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsEventPerFrame);

}  // namespace
