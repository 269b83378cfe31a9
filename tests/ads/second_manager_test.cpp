// The second ad manager: identifiers in test mode, the priority switch, its retries, its two
// events and the reloads after a close and a reward, all acted on on the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "ads/ads_manager_admob.h"
#include "tests/ads/ads_test_support.h"

namespace fb {
namespace {

using testing::AdsTest;

// Exercises an ad manager that preloads interstitial, rewarded and app-open ads at start-up and
// requests banners on demand. Each test attaches a manager with live identifiers, adjusts it in a
// setup callback, then runs time forward and compares what the service received with the manager's
// events, counters and log. Service settings can make loads fail or come back empty. Load counts
// include the start-up requests, so an expected two usually means the preload plus one reload.
class SecondManager : public AdsTest {
  protected:
    // The live identifiers are assigned before the caller's setup runs, so a test can override any
    // of them. The default setup is an empty std::function, which would throw if called, hence the
    // check.
    AdsManager_Admob& second(const std::function<void(AdsManager_Admob&)>& setup = {}) {
        return attach<AdsManager_Admob>(root("AdsManager_Admob"), [&](AdsManager_Admob& m) {
            m.admobInterstitalId = kLiveInterstitial;
            m.admobRewardedId = kLiveRewarded;
            m.admobBannerId = kLiveBanner;
            m.admobBannerMediumId = kLiveMedium;
            m.OpenAdVeltoID = kLiveAppOpen;
            if (setup) setup(m);
        });
    }
};

TEST_F(SecondManager, TestModeReplacesTheIdentifiersAtStartUp) {
    AdsManager_Admob& m = second([](AdsManager_Admob& a) { a.adType = AdType::TestAds; });
    frames(1);
    // Banners are requested by hand because start-up loads none; the other three formats are
    // already requested by this point.
    m.RequestAndShowAdmobBanner();
    m.RequestAndShowAdmobBigBanner();
    EXPECT_EQ(m.appID, ads::sample_app_id());
    EXPECT_EQ(m.appID.size(), 38u);
    EXPECT_EQ(loads("interstitial").at(0).unit, ads::sample_unit(ads::Format::Interstitial));
    EXPECT_EQ(loads("rewarded").at(0).unit, ads::sample_unit(ads::Format::Rewarded));
    EXPECT_EQ(loads("app-open").at(0).unit, ads::sample_unit(ads::Format::AppOpen));
    EXPECT_EQ(loads("banner").at(0).unit, ads::sample_unit(ads::Format::Banner));
    // The medium rectangle is a banner of another size here, so it is expected to use the banner's
    // sample unit.
    EXPECT_EQ(loads("medium-rectangle").at(0).unit, ads::sample_unit(ads::Format::Banner));
    advance(1);
    EXPECT_EQ(log_count("Initialized"), 1);
}

TEST_F(SecondManager, VeltoPriorityMakesTheShowOperationsDoNothing) {
    AdsManager_Admob& m = second([](AdsManager_Admob& a) {
        a.adType = AdType::LiveAds;
        a.adPriority = AdPriority::Velto;
    });
    frames(1);
    set([](ads::ServiceSettings& s) { s.fill = 0; });
    // Lets the start-up loads finish before counting, so that a request added later can only come
    // from the show calls.
    advance(1);
    const std::size_t before = service->requests().size();
    m.ShowInterstitialAds();
    m.ShowRewardedVideo();
    EXPECT_EQ(service->requests().size(), before);
}

TEST_F(SecondManager, RetriesTable) {
    struct Case {
        const char* name;
        bool medium_first;  // the first failure is the medium rectangle's
        // With the banner first, one request plus three retries makes 4 loads. With the medium
        // rectangle first, its failure spends retry 1 on a banner load, and the failures of that
        // banner and the next spend retries 2 and 3, making 3 banner loads. Both cases end with
        // the retry counter at 3.
        int interstitial_loads, banner_loads;
    };
    // Everything fails: three re-requests each over the life of the manager, then only logs.
    for (const Case& c : {Case{"interstitial and banner", false, 4, 4},
                          Case{"medium rectangle uses a banner retry", true, 4, 3}}) {
        SCOPED_TRACE(c.name);
        service->reset();
        set([](ads::ServiceSettings& s) { s.failure = ads::Failure::Load; });
        // The log carries over from one case to the next, so failures are counted as a difference.
        const int failures_before = log_count("Interstitial Failed to load: Internal error.");
        AdsManager_Admob& m = second([](AdsManager_Admob& a) { a.adType = AdType::LiveAds; });
        frames(1);
        if (c.medium_first) {
            m.RequestAndShowAdmobBigBanner();
        } else {
            m.RequestAndShowAdmobBanner();
        }
        advance(10);
        EXPECT_EQ(loads("interstitial").size(), static_cast<std::size_t>(c.interstitial_loads));
        EXPECT_EQ(loads("banner").size(), static_cast<std::size_t>(c.banner_loads));
        EXPECT_EQ(m.interstitial_retries(), 3);
        EXPECT_EQ(m.banner_retries(), 3);
        EXPECT_EQ(log_count("Interstitial Failed to load: Internal error.") - failures_before,
                  c.interstitial_loads);
        EXPECT_EQ(loads("rewarded").size(), 1u);  // never retried
        // Removes this case's manager so that its requests cannot mix with those of the next case.
        engine.destroy(m.game_object());
    }
}

TEST_F(SecondManager, ClosedInterstitialRaisesItsEventAndLoadsTheNext) {
    AdsManager_Admob& m = second([](AdsManager_Admob& a) { a.adType = AdType::LiveAds; });
    int closed = 0;
    std::thread::id raised_on;
    m.subscribe_onInterstitialClosedEvent([&] {
        ++closed;
        // The thread is recorded inside the callback, because that is where the event is raised;
        // it is compared with the test's own thread below.
        raised_on = std::this_thread::get_id();
    });
    advance(1);
    ASSERT_TRUE(m.IsInterstitialLoaded());
    m.ShowInterstitialAds();
    EXPECT_EQ(service->full_screen_format(), "interstitial");
    service->close_full_screen();
    frames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(raised_on, std::this_thread::get_id());  // on the main thread
    // The start-up load plus the one requested after the close.
    EXPECT_EQ(loads("interstitial").size(), 2u);
    EXPECT_EQ(log_count("Interstitial Closed event received."), 1);
}

TEST_F(SecondManager, EarnedRewardRaisesItsEventBeforeTheNextRequestAndTheAdStaysToItsClose) {
    AdsManager_Admob& m = second([](AdsManager_Admob& a) { a.adType = AdType::LiveAds; });
    std::size_t rewarded_loads_at_event = 0;
    // Samples the load count at the moment of the event. Seeing 1 there and 2 afterwards proves
    // that subscribers run before the next rewarded ad is requested.
    m.subscribe_onRewardedVideoCompleteEvent(
        [&] { rewarded_loads_at_event = loads("rewarded").size(); });
    advance(1);
    ASSERT_TRUE(m.IsRewardedVideoAvailable());
    m.ShowRewardedVideo();
    advance(ads::kRewardedWatchSeconds + 0.2);
    EXPECT_EQ(rewarded_loads_at_event, 1u);
    EXPECT_EQ(loads("rewarded").size(), 2u);
    EXPECT_EQ(service->full_screen_format(), "rewarded");  // still up until the player closes it
    service->close_full_screen();
    frames(2);
    EXPECT_EQ(log_count("HandleAdmobEarnedReward event rewarded coins"), 1);
    EXPECT_EQ(log_count("HandleRewardedAdClosed event closed " + std::string(kLiveRewarded)), 1);
}

TEST_F(SecondManager, OneLoadInFlightPerFormat) {
    AdsManager_Admob& m = second([](AdsManager_Admob& a) { a.adType = AdType::LiveAds; });
    frames(1);
    // The start-up interstitial is still loading after one frame, so neither this request nor the
    // show call may start another.
    m.RequestAdmobInterstitial();
    m.ShowAdmobInterstitial();
    m.RequestAndShowAdmobBanner();
    m.RequestAndShowAdmobBanner();
    EXPECT_EQ(loads("interstitial").size(), 1u);
    EXPECT_EQ(loads("banner").size(), 1u);
    advance(1);
    m.RequestAndShowAdmobBanner();  // the first has loaded: this one replaces it
    int banners = 0;
    // Each comparison adds 0 or 1, counting the banner views that exist; a result of 1 shows that
    // the replaced view is gone.
    for (const auto& v : service->views()) banners += v.format == ads::Format::Banner;
    EXPECT_EQ(banners, 1);
}

}  // namespace
}  // namespace fb
