// What the city costs: loading "Gamescene" (reading the scene and its templates, making every
// object, the first frame) from the menu, next to loading "MainMenu"; generating the city from
// the road graph; and, with a GL context, a frame of the city beside a clear-only frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/classes.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"
#include "tools/citygen/city_generator.h"
#ifdef FAREBOX_HAS_WINDOW
#include "platform/media/camera.h"
#include "platform/window/offscreen_renderer.h"
#endif

namespace {

struct Game {
    fb::MemoryStore store;
    fb::Engine engine;
    explicit Game(bool keep_parsed_files = true) {
        fb::register_all_classes();
        fb::media::set_assets_dir(FAREBOX_SOURCE_ASSETS);
        engine.set_store(&store);
        auto scenes = std::make_unique<fb::JsonSceneSource>(fb::media::assets_dir());
        scenes->keep_parsed_files(keep_parsed_files);
        engine.set_scene_source(std::move(scenes));
    }
};

/// From the menu to the first frame of `scene`, as choosing a level does; a player's window
/// keeps no parsed scene files, so each load parses them again.
void load_from_menu(benchmark::State& state, const char* scene, bool keep_parsed_files = true) {
    Game game(keep_parsed_files);
    for (auto _ : state) {
        state.PauseTiming();
        if (!game.engine.load_scene("MainMenu")) state.SkipWithError("MainMenu did not load");
        game.engine.step(1.0 / 60);
        state.ResumeTiming();
        if (!game.engine.load_scene(scene)) state.SkipWithError("the scene did not load");
        game.engine.step(1.0 / 60);
    }
}

void BM_LoadGamesceneFromMenu(benchmark::State& state) {
    load_from_menu(state, "Gamescene");
}
BENCHMARK(BM_LoadGamesceneFromMenu)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadGamesceneFromMenuInTheWindow(benchmark::State& state) {
    load_from_menu(state, "Gamescene", false);
}
BENCHMARK(BM_LoadGamesceneFromMenuInTheWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadMainMenuFromMenu(benchmark::State& state) {
    load_from_menu(state, "MainMenu");
}
BENCHMARK(BM_LoadMainMenuFromMenu)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GenerateCity(benchmark::State& state) {
    fb::media::set_assets_dir(FAREBOX_SOURCE_ASSETS);
    std::string error;
    const auto graph = fb::minimap::RoadGraph::load("city", error);
    if (!graph) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(fb::citygen::generate_city(*graph, {}));
}
BENCHMARK(BM_GenerateCity)->Unit(benchmark::kMillisecond);

#ifdef FAREBOX_HAS_WINDOW
std::unique_ptr<fb::window::OffscreenRenderer>& gl() {
    static std::unique_ptr<fb::window::OffscreenRenderer> r = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string error;
        return fb::window::OffscreenRenderer::create(error);
    }();
    return r;
}

/// One 1280x720 frame of the main street in the gameplay scene, drawn and finished; the median
/// and the draws.
void BM_CityFrame(benchmark::State& state) {
    if (!gl()) {
        state.SkipWithError("no GL context");
        return;
    }
    Game game;
    game.engine.load_scene("Gamescene");
    game.engine.step(1.0 / 60);
    for (const char* hide : {"Canvas", "CutScene_L1"})  // the street, not the screens over it
        if (auto* o = game.engine.find(hide)) o->set_active(false);
    // The driving camera, held on the main street (its camera waits for the briefing).
    if (auto* camera = game.engine.find("DrivingCamera")) {
        for (const auto& c : camera->components()) c->set_enabled(c->class_name() == "Camera");
        camera->transform().set_position({3, 3.6f, -128});
        camera->transform().set_euler_angles({5, 4, 0});
    }
    gl()->draw_and_finish(game.engine, 1280, 720);  // uploads meshes, textures and batches
    std::vector<double> ms;
    double draws = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        game.engine.step(1.0 / 60);  // the traffic moves
        gl()->draw_and_finish(game.engine, 1280, 720);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        draws += gl()->last_stats().scene.draw_calls;
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["draw_calls"] = draws / static_cast<double>(state.iterations());
    state.SetLabel(gl()->gl_renderer());
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ClearOnlyFrame(benchmark::State& state) {
    if (!gl()) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) gl()->clear_and_finish(1280, 720);
}
BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
#endif

}  // namespace
