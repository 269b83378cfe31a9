// The ad manager: the connectivity and remove-ads gate, the banner names, the medium
// rectangle, the loading overlay and its real-time waits, the start-up sequence, the single
// instance, the back key, and what destroy leaves behind.
#include <gtest/gtest.h>

#include "platform/ui/widgets.h"
#include "tests/ads/ads_test_support.h"

namespace fb {
namespace {

using testing::AdsTest;

class AdsManagerTest : public AdsTest {};

// --- Gate --------------------------------------------------------------------------------------

TEST_F(AdsManagerTest, GateDecidesEveryFormatAndTheTestSwitchPicksTheIdentifier) {
    // One row per ad format. The removable flag feeds the expected result below: RemoveAds
    // silences banner, medium rectangle and interstitial, while rewarded and app-open ads ignore
    // it.
    struct Format {
        const char* name;
        bool removable;  // "RemoveAds" turns it off
    };
    const Format formats[] = {{"banner", true},
                              {"medium-rectangle", true},
                              {"interstitial", true},
                              {"rewarded", false},
                              {"app-open", false}};
    // 1023 and 1024 sit on either side of the memory limit, so an off-by-one in the gate fails
    // here. With network, RemoveAds, the test switch and five formats this gives 2 x 2 x 2 x 2 x 5
    // = 80 passes.
    for (int memory : {1023, 1024})
        for (bool network : {true, false})
            for (int removed : {0, 1})
                for (bool test_ads : {false, true})
                    for (const Format& f : formats) {
                        const std::string name = f.name;
                        SCOPED_TRACE(name + " memory " + std::to_string(memory) + " network " +
                                     (network ? "on" : "off") + " RemoveAds " +
                                     std::to_string(removed) + (test_ads ? " test" : " live"));
                        // A fresh manager and service each time.
                        AdsManager::Instance.reset();
                        // The record of requests has to start empty, because the check below
                        // expects exactly one load or none for this pass alone.
                        service->reset();
                        engine.device().system_memory_mb = memory;
                        engine.device().internet_reachable = network;
                        store.set_int(state::kRemoveAds, removed);
                        AdsManager& m = manager([&](AdsManager& a) {
                            a.isTestAds = test_ads;
                            a.googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds = true;
                        });
                        if (name == "app-open") frames(1);  // the first run loads it
                        if (name == "banner") m.ShowBannerads("TopCenter");
                        if (name == "medium-rectangle") m.LoadMediumRectangle();
                        if (name == "interstitial") m.ShowInterstitialAd();
                        if (name == "rewarded") m.ShowAdmobRewardedAd();

                        // With 1024 MB, network on and RemoveAds 1, a banner expects no load but a
                        // rewarded ad expects one. With 1023 MB or no network, no format loads,
                        // whatever the other switches say.
                        const bool expected =
                            memory >= 1024 && network && !(f.removable && removed);
                        const auto made = loads(name);
                        // This must be an ASSERT: the checks below read made[0], which does not
                        // exist when the load is missing.
                        ASSERT_EQ(made.size(), expected ? 1u : 0u);
                        if (expected) {
                            const ads::Format format =
                                name == "banner"             ? ads::Format::Banner
                                : name == "medium-rectangle" ? ads::Format::MediumRectangle
                                : name == "interstitial"     ? ads::Format::Interstitial
                                : name == "rewarded"         ? ads::Format::Rewarded
                                                             : ads::Format::AppOpen;
                            const std::string unit = format == ads::Format::AppOpen
                                                         ? kLiveAppOpen  // whatever the switch
                                                     : test_ads ? ads::sample_unit(format)
                                                                : m.unit_for(format);
                            EXPECT_EQ(made[0].unit, unit);
                            // A live identifier is an 11-character prefix, 16 digits, a slash and
                            // 10 digits, which makes 38. The sample units must have the same
                            // length, so an empty or shortened identifier fails.
                            EXPECT_EQ(made[0].unit.size(), 38u);
                        }
                        // The pass removes its own manager, so that no earlier one is left to add
                        // requests while the next pass runs its frames.
                        engine.destroy(m.game_object());
                    }
}

// The sample unit for the medium rectangle is the banner's. The gate test compares against
// sample_unit for the rectangle's own format, so both tests pass only while the two formats share
// one sample unit.
TEST_F(AdsManagerTest, TestSwitchGivesTheMediumRectangleTheSampleBannerUnit) {
    AdsManager& m = manager([](AdsManager& a) {
        a.isTestAds = true;
        a.googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds = true;
    });
    m.LoadMediumRectangle();
    ASSERT_EQ(loads("medium-rectangle").size(), 1u);
    EXPECT_EQ(loads("medium-rectangle")[0].unit, ads::sample_unit(ads::Format::Banner));
}

// --- Banner names ------------------------------------------------------------------------------

TEST_F(AdsManagerTest, TenBannerNamesSizeAndPlaceTheBannerAndOtherTextRequestsNothing) {
    struct Case {
        const char* name;
        const char* size;  // at 1280 x 720
        const char* position;
    };
    // Smart and adaptive banners take the full width of 1280, the other six the fixed 320x50.
    // AdaptiveBottom expects bottom-left rather than bottom; at full width the two cover the same
    // pixels.
    const Case cases[] = {
        {"TopSmartBanner", "1280x50 smart-banner", "top"},
        {"BottomSmartBanner", "1280x50 smart-banner", "bottom"},
        {"TopCenter", "320x50 banner", "top"},
        {"TopRight", "320x50 banner", "top-right"},
        {"TopLeft", "320x50 banner", "top-left"},
        {"BottomCenter", "320x50 banner", "bottom"},
        {"BottomRight", "320x50 banner", "bottom-right"},
        {"BottomLeft", "320x50 banner", "bottom-left"},
        {"AdaptiveTop", "1280x90 anchored-adaptive", "top"},
        {"AdaptiveBottom", "1280x90 anchored-adaptive", "bottom-left"},
    };
    AdsManager& m = manager();
    // The service keeps its record across the cases, so made holds the running total. Each valid
    // name must raise it by exactly one, to 10 at the end, and the bad names below must leave it
    // there.
    std::size_t made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.ShowBannerads(c.name);
        const auto banners = loads("banner");
        ASSERT_EQ(banners.size(), ++made);
        EXPECT_EQ(banners.back().size, c.size);
        EXPECT_EQ(banners.back().position, c.position);
        // Each request destroys the previous view: there is only ever one banner.
        int views = 0;
        for (const auto& v : service->views()) views += v.format == ads::Format::Banner;
        EXPECT_EQ(views, 1);
    }
    // Names match as whole strings. The list tries an empty name, two changes of case, an inserted
    // space, another spelling and a bare prefix; none of them may fall back to a default banner.
    for (const char* bad : {"", "topcenter", "TOPCENTER", "Top Center", "TopCentre", "Adaptive"}) {
        SCOPED_TRACE(std::string("bad name \"") + bad + "\"");
        m.ShowBannerads(bad);
        EXPECT_EQ(loads("banner").size(), made);
    }
}

TEST_F(AdsManagerTest, BannerShowsOnceLoadedAndHidingKeepsTheViewForTheNextRequest) {
    AdsManager& m = manager();
    m.ShowBannerads("BottomRight");
    frames(1);
    EXPECT_FALSE(service->views()[0].visible);  // still loading
    // The fixture sets a load latency of 0.5 s, so a single frame leaves the banner loading and
    // 0.6 s more is enough to finish it.
    advance(0.6);
    auto v = service->views()[0];
    EXPECT_TRUE(v.visible);
    // Coordinates are the view's left and top edges: 1280 - 320 = 960 and 720 - 50 = 670 put a
    // 320x50 banner in the bottom right corner.
    EXPECT_EQ(v.x, 960);
    EXPECT_EQ(v.y, 670);
    EXPECT_EQ(log_count("Banner HandleAdLoaded event received AdMob"), 1);
    m.HideBannerAd();
    EXPECT_FALSE(service->views()[0].visible);
    EXPECT_TRUE(m.has_banner_view());
}

TEST_F(AdsManagerTest, FailedBannerLogsAndDoesNotRetry) {
    set([](ads::ServiceSettings& s) { s.fill = 0; });
    AdsManager& m = manager();
    m.ShowBannerads("TopCenter");
    // Two seconds is four times the load latency, so an immediate retry after the failure would
    // have added a second load to the record by now.
    advance(2);
    EXPECT_EQ(log_count("Banner HandleAd Failed event received AdMob"), 1);
    EXPECT_EQ(loads("banner").size(), 1u);
}

TEST_F(AdsManagerTest, MediumRectangleCornersAndAnyOtherValueIsTheCentre) {
    using P = ad_config::MediumAdsPosition;
    EXPECT_EQ(medium_rectangle_position(P::TopLeft), ads::AdPosition::TopLeft);
    EXPECT_EQ(medium_rectangle_position(P::TopRight), ads::AdPosition::TopRight);
    EXPECT_EQ(medium_rectangle_position(P::BottomLeft), ads::AdPosition::BottomLeft);
    EXPECT_EQ(medium_rectangle_position(P::BottomRight), ads::AdPosition::BottomRight);
    // 7 stands for a value that matches none of the four corners, and must give a usable position
    // instead of an error.
    EXPECT_EQ(medium_rectangle_position(static_cast<P>(7)), ads::AdPosition::Center);
    // These are the placements a record has before anything fills it in, so a changed default
    // would move ads wherever no position is set.
    EXPECT_EQ(ad_config::GoogleAdmob::AdmobMediumRectangleIDs{}.MediumRectanglePosition,
              P::BottomLeft);
    EXPECT_EQ(ad_config::GoogleAdmob::AdmobBannerIDs{}.BannerAdsPosition,
              ad_config::BannerPosition::TopSmartBanner);
}

TEST_F(AdsManagerTest, MediumRectangleIsPreloadedHiddenShownOnceAndReloadedOnHide) {
    AdsManager& m = manager([](AdsManager& a) {
        a.googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds = true;
    });
    // Showing before a load must neither mark the rectangle as on screen nor request one. The
    // total of two loads checked at the end would be three if this call loaded.
    m.ShowMediumRectangleads();  // nothing loaded yet
    EXPECT_FALSE(m.medium_rectangle_on_screen());
    m.LoadMediumRectangle();
    advance(0.6);
    EXPECT_TRUE(m.medium_rectangle_loaded());
    // Returns a copy of the current state, which does not follow later changes, so the checks call
    // it again after each step instead of keeping one result.
    auto medium = [&] {
        for (const auto& v : service->views())
            if (v.format == ads::Format::MediumRectangle) return v;
        return ads::ViewInfo{};
    };
    EXPECT_FALSE(medium().visible);  // preloaded hidden
    m.ShowMediumRectangleads();
    m.ShowMediumRectangleads();
    EXPECT_TRUE(m.medium_rectangle_on_screen());
    EXPECT_TRUE(medium().visible);
    m.HideMediumRectangleAd();
    EXPECT_FALSE(m.medium_rectangle_on_screen());
    // One load comes from LoadMediumRectangle and one from the hide. The two calls to show add
    // none, so hiding is what prepares the next display.
    EXPECT_EQ(loads("medium-rectangle").size(), 2u);  // a fresh preload
    int views = 0;                                    // the old view was destroyed
    for (const auto& v : service->views()) views += v.format == ads::Format::MediumRectangle;
    EXPECT_EQ(views, 1);
}

TEST_F(AdsManagerTest, DestroyedAdsEmptyTheirFieldsSoLaterHideAndShowDoNothing) {
    AdsManager& m = manager([](AdsManager& a) {
        a.googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds = true;
    });
    m.ShowBannerads("TopCenter");
    m.LoadMediumRectangle();
    m.ShowInterstitialAd();
    // After 0.6 s the 0.5 s loads are done and the interstitial is in its 5 s wait. RemoveAllAds
    // therefore meets loaded ads and a sequence that is still running, the harder case.
    advance(0.6);
    m.RemoveAllAds();
    EXPECT_FALSE(m.has_banner_view());
    EXPECT_FALSE(m.has_medium_rectangle_view());
    EXPECT_FALSE(m.has_interstitial());
    EXPECT_FALSE(m.medium_rectangle_loaded());
    m.HideBannerAd();
    m.ShowMediumRectangleads();
    EXPECT_FALSE(m.medium_rectangle_on_screen());
    // Six seconds runs past the end of the interstitial's wait, so the sequence has had its chance
    // to wake up and must have found no ad to show.
    advance(6);
    EXPECT_EQ(service->full_screen_format(), "");  // the destroyed interstitial never shows
    for (const auto& v : service->views()) EXPECT_NE(v.format, ads::Format::Banner);
}

// --- Overlay and its real-time waits ----------------------------------------------------------

class OverlayWaits : public AdsTest,
                     public ::testing::WithParamInterface<std::tuple<const char*, float>> {};

// Runs once for each pair of format and time scale. The wait is 5 s for an interstitial and 2 s
// for a rewarded ad, checked 0.1 s before and 0.1 s after its end. With scale 0 a wait counted in
// game time would never finish, so the paused runs prove that real time is used.
TEST_P(OverlayWaits, EndInRealTimeWhateverTheTimeScale) {
    const std::string format = std::get<0>(GetParam());
    const float scale = std::get<1>(GetParam());
    const bool interstitial = format == "interstitial";
    const double wait = interstitial ? 5 : 2;
    AdsManager& m = manager();
    frames(1);  // first run: the overlay is built
    ASSERT_TRUE(m.overlay_built());
    engine.set_time_scale(scale);
    if (interstitial)
        m.ShowInterstitialAd();
    else
        m.ShowAdmobRewardedAd();
    EXPECT_TRUE(m.overlay_shown());
    EXPECT_EQ(m.overlay_headline(), AdsManager::kLoadingHeadline);
    const std::string loaded = interstitial ? "Handle Interstitial Ad Loaded event received AdMob"
                                            : "Handle Rewarded Ad Loaded event received AdMob";
    // The wait is measured from the loaded event, not from the request, because the load itself
    // takes another half second that would blur the 0.1 s margins.
    ASSERT_TRUE(run_until_logged(loaded));
    if (interstitial) frames(1);  // the second executor pass starts the sequence
    const double started = engine.real_time();
    const double game_started = engine.time();
    advance(wait - 0.1);  // 4.9 s (interstitial) or 1.9 s (rewarded) of real time
    // Guards the test itself: advance moves in frames, and if they overshot the wait, the checks
    // below that nothing is shown yet would be testing the wrong moment.
    EXPECT_LT(engine.real_time() - started, wait);
    EXPECT_EQ(service->full_screen_format(), "");
    EXPECT_TRUE(m.overlay_shown());
    advance(0.2);  // 5.1 s or 2.1 s
    EXPECT_GT(engine.real_time() - started, wait);
    EXPECT_EQ(service->full_screen_format(), format);
    EXPECT_FALSE(m.overlay_shown());
    // An exact comparison of times is sound here, since a scale of 0 adds nothing in any frame.
    // With scale 1 game time moves on, so there is nothing to compare.
    if (scale == 0) {
        EXPECT_EQ(engine.time(), game_started);  // game time stood still meanwhile
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OverlayWaits,
                         ::testing::Combine(::testing::Values("interstitial", "rewarded"),
                                            ::testing::Values(1.f, 0.f)),
                         [](const auto& i) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, and the names must differ. The scale therefore becomes a
                             // word, as in interstitial_paused.
                             return std::string(std::get<0>(i.param)) +
                                    (std::get<1>(i.param) == 0 ? "_paused" : "_running");
                         });

TEST_F(AdsManagerTest, FailedInterstitialSaysSoForThreeSecondsThenPutsTheHeadlineBack) {
    set([](ads::ServiceSettings& s) { s.fill = 0; });
    AdsManager& m = manager();
    frames(1);
    engine.set_time_scale(0);
    m.ShowInterstitialAd();
    // The trailing space belongs to the message: log_count compares whole entries, so without it
    // the text would never be found.
    ASSERT_TRUE(run_until_logged("Handle Interstitial Ad Loaded Failed received "));
    EXPECT_EQ(m.overlay_headline(), AdsManager::kNoAdsHeadline);
    // 2.9 s and then 0.2 s more bracket the three-second display, with the time scale at 0 so that
    // only real time can end it.
    advance(2.9);
    EXPECT_TRUE(m.overlay_shown());
    advance(0.2);
    EXPECT_FALSE(m.overlay_shown());
    EXPECT_EQ(m.overlay_headline(), AdsManager::kLoadingHeadline);
}

TEST_F(AdsManagerTest, ClosedInterstitialHidesTheOverlayAndLoadsNothingNew) {
    AdsManager& m = manager();
    frames(1);
    m.ShowInterstitialAd();
    // Six seconds covers the 0.5 s load and the 5 s wait, with about half a second to spare.
    advance(6);
    ASSERT_EQ(service->full_screen_format(), "interstitial");
    service->close_full_screen();
    frames(2);
    EXPECT_EQ(log_count("Handle Ad Closed event received "), 1);
    EXPECT_FALSE(m.overlay_shown());
    EXPECT_EQ(loads("interstitial").size(), 1u);
}

// Counted from the first request, its ad loads at about 0.5 s and its wait ends near 5.5 s. The
// second request comes at 1.5 s, loads at 2 s and ends its wait near 7 s. The checks at about 6 s
// and 8 s fall after the first end and after the second.
TEST_F(AdsManagerTest, SecondRequestReplacesTheFirstAndOnlyItsAdIsShown) {
    AdsManager& m = manager();
    frames(1);
    m.ShowInterstitialAd();
    ASSERT_TRUE(run_until_logged("Handle Interstitial Ad Loaded event received AdMob"));
    advance(1);  // the first request's sequence waits
    m.ShowInterstitialAd();
    advance(4.5);  // the first sequence's wait ends: its ad is gone, the overlay stays
    EXPECT_EQ(service->full_screen_format(), "");
    EXPECT_TRUE(m.overlay_shown());
    advance(2);
    EXPECT_EQ(service->full_screen_format(), "interstitial");
    // Counts what reached the service, because the format on screen alone cannot tell whether the
    // replaced ad was shown as well.
    int shows = 0;
    for (const auto& r : service->requests()) shows += r.kind == "show";
    EXPECT_EQ(shows, 1);
}

TEST_F(AdsManagerTest, OfflineStartBuildsNoOverlayLoadsNoAppOpenAdButNeverSleeps) {
    engine.device().internet_reachable = false;
    // The banner is switched on so that the empty request list below means the gate held it back,
    // not that nothing was configured.
    AdsManager& m =
        manager([](AdsManager& a) { a.googleAdmob.AdmobBannerIds.IsShowBanner = true; });
    frames(1);
    EXPECT_FALSE(m.overlay_built());
    EXPECT_TRUE(service->requests().empty());
    EXPECT_EQ(engine.sleep_timeout(), SleepTimeout::NeverSleep);
    // Online again: the interstitial still loads and shows, with no overlay to show.
    engine.device().internet_reachable = true;
    m.ShowInterstitialAd();
    EXPECT_FALSE(m.overlay_shown());
    advance(6);
    EXPECT_EQ(service->full_screen_format(), "interstitial");
}

TEST_F(AdsManagerTest, StartUpWithAdsRemovedStillBuildsTheOverlayAndLoadsTheAppOpenAd) {
    store.set_int(state::kRemoveAds, 1);
    AdsManager& m = manager([](AdsManager& a) {
        a.googleAdmob.AdmobBannerIds.IsShowBanner = true;
        a.googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds = true;
    });
    // Five seconds is longer than the three-second delay of the medium-rectangle preload. A
    // shorter run would find no such load simply because it was too early.
    advance(5);
    EXPECT_TRUE(m.overlay_built());
    EXPECT_EQ(loads("app-open").size(), 1u);
    EXPECT_TRUE(loads("banner").empty());
    EXPECT_TRUE(loads("medium-rectangle").empty());
    EXPECT_TRUE(m.IsOpenAdAvailable());
}

TEST_F(AdsManagerTest, StartUpLogsAdaptersAndPreloadsTheMediumRectangleThreeGameSecondsLater) {
    AdsManager& m = manager([](AdsManager& a) {
        a.googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds = true;
    });
    frames(2);  // first run, then the queued action schedules the preload
    EXPECT_TRUE(loads("medium-rectangle").empty());
    engine.set_time_scale(0);
    // Five real seconds would be enough for a delay of three, so a preload timed in real time
    // would already have appeared by the next check.
    advance(5);  // game time stands still
    EXPECT_TRUE(loads("medium-rectangle").empty());
    EXPECT_EQ(log_count("Adapter: LocalNetwork is initialized."), 1);
    engine.set_time_scale(1);
    advance(3.1);
    EXPECT_EQ(loads("medium-rectangle").size(), 1u);
    (void)m;
}

TEST_F(AdsManagerTest, FailingAdaptersAreLoggedOneLineEach) {
    set([](ads::ServiceSettings& s) { s.failure = ads::Failure::Init; });
    manager();
    advance(1);
    // The failure covers initialisation as a whole, so both adapters must be named, and each
    // exactly once.
    EXPECT_EQ(log_count("Adapter: LocalNetwork not ready."), 1);
    EXPECT_EQ(log_count("Adapter: CatalogueMediation not ready."), 1);
}

TEST_F(AdsManagerTest, CreatLoadingBuildsTheOverlayOnceWithItsSizesAndOrder) {
    AdsManager& m = manager();
    // No frame has run yet, so the overlay comes from these direct calls. The second must find the
    // first one's object and leave it alone, or two roots named Loading would be counted.
    m.CreatLoading();
    m.CreatLoading();
    int overlays = 0;
    for (GameObject* r : engine.roots()) overlays += r->name() == "Loading";
    EXPECT_EQ(overlays, 1);
    GameObject* loading = engine.find("Loading");
    ASSERT_NE(loading, nullptr);
    // The overlay is built hidden and waits for a request. The lookup above must still find it, so
    // engine.find has to return inactive objects too.
    EXPECT_FALSE(loading->active_self());
    EXPECT_EQ(loading->get_component<ui::Canvas>()->sortingOrder, 10);
    EXPECT_EQ(loading->get_component<ui::CanvasScaler>()->matchWidthOrHeight, 1);
    auto* panel = engine.find("Loading/LoadingPanel")->get_component<ui::RectTransform>();
    EXPECT_EQ(panel->sizeDelta, Vec2(700, 400));
    EXPECT_EQ(panel->anchorMax, Vec2(1, 1));
    auto* head = engine.find("Loading/LoadingPanel/HeadLineText");
    EXPECT_EQ(head->get_component<ui::RectTransform>()->anchoredPosition, Vec2(0, 100));
    EXPECT_EQ(head->get_component<ui::Text>()->fontSize, 70);
    // It survives scene loads with the manager.
    engine.load_scene("MainMenu");
    EXPECT_NE(engine.find("Loading"), nullptr);
}

// --- Single instance, back key, links -----------------------------------------------------------

TEST_F(AdsManagerTest, DuplicateDestroysItselfAndLeavesTheRegisteredManagerInPlace) {
    AdsManager& first = manager();
    frames(1);
    AdsManager& second = manager();
    // The second manager removes itself during these frames. Its reference then no longer names a
    // live object and must not be read.
    frames(2);
    EXPECT_TRUE(AdsManager::Instance.same(&first));
    (void)second;
    int managers = 0;
    // Walks the objects instead of trusting Instance, which would look right even if the duplicate
    // were still alive beside the registered manager.
    engine.visit_all([&](GameObject& o) { managers += o.get_component<AdsManager>() != nullptr; });
    EXPECT_EQ(managers, 1);
}

TEST_F(AdsManagerTest, BackKeyClosesAFullScreenAdInsteadOfQuittingUnderIt) {
    AdsManager& m = manager();
    frames(1);
    m.ShowInterstitialAd();
    advance(6);
    ASSERT_EQ(service->full_screen_format(), "interstitial");
    engine.input().press_key(Key::Back);
    frames(1);
    // The key has to go up before it can count as newly pressed. The first press closes the ad;
    // the second finds nothing on screen and quits.
    engine.input().release_key(Key::Back);
    EXPECT_FALSE(engine.quit_requested());
    EXPECT_EQ(service->full_screen_format(), "");
    engine.input().press_key(Key::Back);
    frames(1);
    EXPECT_TRUE(engine.quit_requested());
}

TEST_F(AdsManagerTest, LinkButtonsOpenTheirAddressOnlyOnline) {
    AdsManager& m = manager([](AdsManager& a) { a.Links.RateUsLink = "https://example.org/rate"; });
    std::vector<std::string> opened;
    // Collects the addresses in a list, so the test can compare exactly what was opened and how
    // often.
    engine.set_url_opener([&](const std::string& u) { opened.push_back(u); });
    // Links pass the same memory limit as ads: 512 MB is below 1024, so nothing opens although the
    // network is never switched off here. Raising it to 2048 is the only change before the second
    // call.
    engine.device().system_memory_mb = 512;
    m.RateUs();
    EXPECT_TRUE(opened.empty());
    engine.device().system_memory_mb = 2048;
    m.RateUs();
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/rate"});
}

TEST_F(AdsManagerTest, FadeFlashesForAFifthOfAGameSecond) {
    GameObject& fade = root("Fade");
    // Starts hidden, so that finding it active afterwards can only be the work of imgFadeIN.
    fade.set_active(false);
    AdsManager& m = manager([&](AdsManager& a) { a.FadeINOUT = &fade; });
    m.imgFadeIN();
    EXPECT_TRUE(fade.active_self());
    // 0.25 s is the 0.2 s flash plus a small margin.
    advance(0.25);
    EXPECT_FALSE(fade.active_self());
}

}  // namespace
}  // namespace fb
