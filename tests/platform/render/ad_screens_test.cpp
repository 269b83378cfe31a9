// The ads as a player sees them over the menu: a banner, the medium rectangle on the exit
// panel, an interstitial and the consent form, drawn through the offscreen GL driver and saved
// as test outputs. Each must be drawn where the service says it is, above the game.
#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "app/classes.h"
#include "platform/ads/ads_service.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"
#include "platform/ui/pointer.h"
#include "render_test_support.h"
#include "state/saved_keys.h"

namespace fb::render::testing {
namespace {

constexpr int kW = 1280, kH = 720;

struct AdsOverMenu {
    MemoryStore store;
    Engine engine;
    ads::AdsService* service = nullptr;
    AdsOverMenu() {
        register_all_classes();
        engine.set_store(&store);
        engine.set_scene_source(std::make_unique<JsonSceneSource>(media::assets_dir()));
        store.set_text(state::kGameStarter, state::kGameStarterAccepted);
        service = &ads::AdsService::install(engine);
    }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 30); ++i) engine.step(1.0 / 30);
    }
};

/// The share of the rectangle (top-left origin, as the service reports it) that is not the
/// colour of the same place in `without`.
double drawn_share(const Image& with, const Image& without, int x, int y, int w, int h) {
    int n = 0, total = 0;
    for (int py = kH - y - h; py < kH - y; ++py)
        for (int px = x; px < x + w; ++px) {
            const std::uint8_t *p = with.at_bottom_left(px, py),
                               *q = without.at_bottom_left(px, py);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
            ++total;
        }
    return total ? static_cast<double>(n) / total : 0;
}

std::optional<ads::ViewInfo> visible(const std::vector<ads::ViewInfo>& views, ads::Format f) {
    for (const auto& v : views)
        if (v.format == f && v.visible) return v;
    return std::nullopt;
}

TEST(AdScreens, BannerMediumRectangleInterstitialAndConsentFormAreDrawnOverTheMenu) {
    use_offscreen_drivers();
    window::OffscreenRenderer& r = renderer();
    AdsOverMenu game;
    ASSERT_TRUE(game.engine.load_scene("splash"));
    game.run(4.5);
    ASSERT_EQ(game.engine.active_scene_name(), "MainMenu");
    game.service->close_full_screen();  // the app-open ad
    game.run(4);                        // the medium rectangle preloads

    // The home panel's banner, at the top centre.
    const auto banner = visible(game.service->views(), ads::Format::Banner);
    ASSERT_TRUE(banner);
    const Image with_banner = r.render(game.engine, kW, kH);
    save_output(with_banner, "ads_banner");
    game.engine.find("AdsService/Banner")->set_active(false);
    const Image no_banner = r.render(game.engine, kW, kH);
    game.engine.find("AdsService/Banner")->set_active(true);
    EXPECT_GT(drawn_share(with_banner, no_banner, banner->x, banner->y, banner->w, banner->h), 0.6);

    // The exit panel's medium rectangle, in the bottom-left corner.
    ASSERT_TRUE(ui::press_by_path(game.engine, "Canvas/Home/Exit", {kW, kH}).ok);
    game.run(0.2);
    const auto medium = visible(game.service->views(), ads::Format::MediumRectangle);
    ASSERT_TRUE(medium);
    const Image with_medium = r.render(game.engine, kW, kH);
    save_output(with_medium, "ads_medium_rectangle");
    game.engine.find("AdsService/MediumRectangle")->set_active(false);
    const Image no_medium = r.render(game.engine, kW, kH);
    game.engine.find("AdsService/MediumRectangle")->set_active(true);
    EXPECT_GT(drawn_share(with_medium, no_medium, medium->x, medium->y, medium->w, medium->h), 0.6);
    ASSERT_TRUE(ui::press_by_path(game.engine, "Canvas/Exit/Dialog/No", {kW, kH}).ok);

    // An interstitial: the overlay first, then the ad over everything.
    AdsManager* m = AdsManager::Instance.get();
    ASSERT_NE(m, nullptr);
    m->ShowInterstitialAd();
    game.run(1);
    save_output(r.render(game.engine, kW, kH), "ads_loading_overlay");
    game.run(6);
    ASSERT_EQ(game.service->full_screen_format(), "interstitial");
    const Image interstitial = r.render(game.engine, kW, kH);
    save_output(interstitial, "ads_interstitial");
    EXPECT_GT(distinct_colours(interstitial), 8);
    EXPECT_GT(drawn_share(interstitial, no_medium, 160, 60, 960, 600), 0.5);
    game.service->close_full_screen();
    game.run(0.5);

    // The consent form, which waits for a choice.
    auto s = game.service->settings();
    s.consent = ads::ConsentStatus::Required;
    game.service->set_settings(s);
    game.service->load_consent_form([&](int form, std::optional<ads::FormError>) {
        // On the service's thread: the showing happens on the main thread.
        game.engine.executor().post([&game, form] { game.service->show_consent_form(form, {}); });
    });
    game.run(1);
    ASSERT_TRUE(game.service->consent_form_up());
    const Image consent = r.render(game.engine, kW, kH);
    save_output(consent, "ads_consent_form");
    EXPECT_GT(drawn_share(consent, no_medium, 210, 120, 860, 480), 0.5);
}

}  // namespace
}  // namespace fb::render::testing
