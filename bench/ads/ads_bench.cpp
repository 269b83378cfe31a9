// What the local ads service costs the game: an engine frame with a banner and the medium
// rectangle on screen and nothing due, and one load answered (request to handler).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/ads/ad_objects.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"

namespace {

// Each benchmark builds its own engine and advances it by hand in fixed steps of 1/60 s, so game
// time does not depend on the machine's speed. The service is installed before any ad object is
// made, and setup stays outside the timed loops.
constexpr double kFrame = 1.0 / 60;

void BM_FrameWithTwoViewsOnScreen(benchmark::State& state) {
    fb::Engine engine;
    fb::ads::AdsService::install(engine);
    fb::ads::BannerView banner(engine, fb::ads::sample_unit(fb::ads::Format::Banner),
                               fb::ads::AdSize::banner(), fb::ads::AdPosition::Top);
    fb::ads::BannerView medium(engine, fb::ads::sample_unit(fb::ads::Format::Banner),
                               fb::ads::AdSize::medium_rectangle(), fb::ads::AdPosition::BottomLeft,
                               true);
    banner.load({});
    medium.load({});
    // Sixty steps pass one second of game time untimed, giving both loads time to be answered
    // before measuring.
    for (int i = 0; i < 60; ++i) engine.step(kFrame);
    for (auto _ : state) engine.step(kFrame);
}
BENCHMARK(BM_FrameWithTwoViewsOnScreen);

// The baseline: subtract it from the frame above to get what the service and its two views add.
void BM_FrameWithoutService(benchmark::State& state) {
    fb::Engine engine;
    for (auto _ : state) engine.step(kFrame);
}
BENCHMARK(BM_FrameWithoutService);

void BM_InterstitialLoadAnswered(benchmark::State& state) {
    fb::Engine engine;
    fb::ads::AdsService* service = &fb::ads::AdsService::install(engine);
    auto s = service->settings();
    // With no latency, the single step in each iteration can answer the request before the ad is
    // destroyed.
    s.latency = 0;
    service->set_settings(s);
    int loaded = 0;
    for (auto _ : state) {
        // A new ad each time, so its construction and destruction are timed too.
        fb::ads::InterstitialAd ad(engine, fb::ads::sample_unit(fb::ads::Format::Interstitial));
        fb::ads::AdEvents ev;
        ev.loaded = [&] { ++loaded; };
        ad.set_events(ev);
        ad.load({});
        engine.step(kFrame);
    }
    benchmark::DoNotOptimize(loaded);
}
BENCHMARK(BM_InterstitialLoadAnswered);

}  // namespace
