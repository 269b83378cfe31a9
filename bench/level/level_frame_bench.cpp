// A frame of the gameplay scene during boarding at 1280×720 on the software renderer (llvmpipe
// through SDL's offscreen driver): the boarding camera on the bus at the stop, the city around
// it, the passengers walking in and the driving screen's canvas. Beside it a clear-only frame on
// the same machine. Each frame ends with glFinish, so the time is the whole frame's drawing.
//
//   SDL_VIDEODRIVER=offscreen ./level_frame_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/classes.h"
#include "level/player.h"
#include "menus/level_selection.h"
#include "platform/core/engine.h"
#include "platform/media/assets.h"
#include "bench/support/offscreen_renderer.h"
#include "platform/window/offscreen_renderer.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"
#include "platform/ui/pointer.h"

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

void BM_ClearOnlyFrame(benchmark::State& state) {
    auto* r = renderer();
    if (!r) return state.SkipWithError("no GL context");
    for (auto _ : state) r->clear_and_finish(kW, kH);
    state.SetLabel("1280x720");
}
BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_BoardingFrame(benchmark::State& state) {
    auto* r = renderer();
    if (!r) return state.SkipWithError("no GL context");
    static Boarding boarding;
    if (!boarding.ready) return state.SkipWithError("the boarding did not begin");
    r->draw_and_finish(boarding.engine, kW, kH);  // uploads meshes, textures and glyph atlases
    for (auto _ : state) r->draw_and_finish(boarding.engine, kW, kH);
    state.SetLabel("1280x720, Gamescene level 3 boarding");
}
BENCHMARK(BM_BoardingFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
