// What large input costs: the console's dump of a big saved game and a scene file with many
// objects side by side should both grow in step with their size (compare the figures at 10k,
// 40k and 200k: a quadratic cost shows as 16x and 400x).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/console.h"
#include "platform/core/engine.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"

namespace {

void BM_ConsoleKeys(benchmark::State& state) {
    fb::Engine engine;
    fb::MemoryStore store;
    for (int i = 0; i < state.range(0); ++i) store.set_int("Key" + std::to_string(i), i);
    fb::Console console(engine, store);
    for (auto _ : state) benchmark::DoNotOptimize(console.execute("keys"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ConsoleKeys)->Arg(10'000)->Arg(40'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SceneWithManySiblings(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "farebox-input-bench";
    std::filesystem::create_directories(dir / "scenes");
    {
        std::ofstream out(dir / "scenes" / "Wide.json");
        out << R"({"name": "Wide", "objects": [)";
        for (int i = 0; i < state.range(0); ++i)
            out << (i ? "," : "") << R"({"name": "o)" << i << "\"}";
        out << "]}";
    }
    fb::JsonSceneSource source(dir);
    for (auto _ : state) {
        fb::Engine engine;
        std::string error;
        auto scene = source.build(engine, "Wide", error);
        if (!scene) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(scene);
    }
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SceneWithManySiblings)
    ->Arg(10'000)
    ->Arg(40'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
