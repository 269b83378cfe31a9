// Frame time of the menu scene at 1280×720 on the software renderer (llvmpipe through SDL's
// offscreen driver), beside a clear-only frame on the same machine. Each frame ends with
// glFinish, so the time is the whole frame's drawing, not just its submission. The menu frame
// also counts its heap allocations (an unchanged frame should make none in the renderer); the
// layout alone is counted beside it, since the renderer computes one every frame.
//
//   SDL_VIDEODRIVER=offscreen ./render_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "allocation_counter.h"
#include "app/classes.h"
#include "platform/core/engine.h"
#include "platform/media/assets.h"
#include "platform/media/camera.h"
#include "platform/media/light.h"
#include "platform/media/mesh_renderer.h"
#include "bench/support/offscreen_renderer.h"
#include "platform/window/offscreen_renderer.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "state/saved_keys.h"

namespace {

constexpr int kW = 1280, kH = 720;

fb::window::OffscreenRenderer* renderer() {
    return fb::bench::offscreen_renderer("render_bench");
}

/// A stand-in menu when the game's scene files are not there: a garage of three buses on a
/// textured floor with a panel of buttons and texts.
void build_code_menu(fb::Engine& engine) {
    using namespace fb;
    GameObject& cam = engine.create_object("Camera");
    cam.set_tag("MainCamera");
    cam.transform().set_local_position({8, 5, -14});
    cam.transform().set_local_euler_angles({15, -30, 0});
    cam.add_component<media::Camera>();
    engine.create_object("Sun").add_component<media::Light>();
    auto mesh = [&](const char* name, const char* kind, Vec3 at, Color c) -> media::MeshRenderer& {
        GameObject& o = engine.create_object(name);
        o.transform().set_local_position(at);
        auto* r = o.add_component<media::MeshRenderer>();
        r->mesh = kind;
        r->color = c;
        return *r;
    };
    mesh("Floor", "plane", {0, 0, 0}, {1, 1, 1, 1}).texture = "grid";
    mesh("Bus0", "bus", {-4, 0, 0}, {0.95f, 0.8f, 0.1f, 1});
    mesh("Bus1", "bus", {0, 0, 0}, {0.8f, 0.15f, 0.1f, 1});
    mesh("Bus2", "bus", {4, 0, 0}, {0.2f, 0.4f, 0.9f, 1});
    GameObject& canvas = engine.create_object("Canvas");
    canvas.add_component<ui::Canvas>();
    canvas.add_component<ui::CanvasScaler>()->referenceResolution = {1280, 720};
    for (int i = 0; i < 6; ++i) {
        GameObject& b = canvas.add_child(engine.make_detached("Button" + std::to_string(i)));
        auto* rt = b.add_component<ui::RectTransform>();
        rt->anchoredPosition = {-500.0f + 200 * i, -280};
        rt->sizeDelta = {180, 80};
        b.add_component<ui::Image>()->color = {0.2f, 0.6f, 0.3f, 1};
        b.add_component<ui::Button>();
        GameObject& label = b.add_child(engine.make_detached("Text"));
        auto* lrt = label.add_component<ui::RectTransform>();
        lrt->anchorMin = {0, 0};
        lrt->anchorMax = {1, 1};
        lrt->sizeDelta = {0, 0};
        auto* t = label.add_component<ui::Text>();
        t->text = "LEVEL " + std::to_string(i + 1);
        t->fontSize = 28;
        t->alignment = ui::TextAnchor::MiddleCenter;
    }
}

struct MenuGame {
    fb::MemoryStore store;
    fb::Engine engine;
    std::string label;
    MenuGame() {
        fb::register_all_classes();
        engine.set_store(&store);
        store.set_text(fb::state::kGameStarter, fb::state::kGameStarterAccepted);
        const auto assets = fb::media::assets_dir();
        if (std::filesystem::exists(assets / "scenes" / "MainMenu.json")) {
            engine.set_scene_source(std::make_unique<fb::JsonSceneSource>(assets));
            if (engine.load_scene("MainMenu")) label = "MainMenu scene";
        }
        if (label.empty()) {
            build_code_menu(engine);
            label = "stand-in menu built in code (no MainMenu.json)";
        }
        for (int i = 0; i < 30; ++i) engine.step(1.0 / 30);
    }
};

void BM_ClearOnlyFrame(benchmark::State& state) {
    auto* r = renderer();
    if (!r) return state.SkipWithError("no GL context");
    for (auto _ : state) r->clear_and_finish(kW, kH);
    state.SetLabel("1280x720");
}
BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

MenuGame& menu() {
    static MenuGame game;
    return game;
}

/// Heap allocations per iteration of the loop `run` makes over `state`.
template <class Run>
void count_allocations(benchmark::State& state, Run&& run) {
    const std::uint64_t before = heap_allocations();
    run();
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(heap_allocations() - before), benchmark::Counter::kAvgIterations);
}

void BM_MenuFrame(benchmark::State& state) {
    auto* r = renderer();
    if (!r) return state.SkipWithError("no GL context");
    MenuGame& game = menu();
    r->draw_and_finish(game.engine, kW, kH);  // uploads meshes, textures and glyph atlases
    count_allocations(state, [&] {
        for (auto _ : state) r->draw_and_finish(game.engine, kW, kH);
    });
    state.SetLabel("1280x720, " + game.label);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_MenuLayoutOnly(benchmark::State& state) {
    MenuGame& game = menu();
    count_allocations(state, [&] {
        for (auto _ : state)
            benchmark::DoNotOptimize(fb::ui::Layout::compute(game.engine, {kW, kH}));
    });
}
BENCHMARK(BM_MenuLayoutOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
