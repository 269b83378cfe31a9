// Reward buttons and the reward they pay, the panel triggers and remove ads.
#include <gtest/gtest.h>

#include "platform/core/thread_check.h"
#include "tests/ads/ads_test_support.h"

namespace fb {
namespace {

using testing::AdsTest;
using testing::RewardTarget;

// Drives rewarded ads from a button press through loading, watching and closing to the payment
// recorded by a target object, then checks the panel components that show or hide other ad formats
// as their panel opens and closes. The first fixture sets up a target, a manager and one panel
// with a reward button. Its tests press the button, wait for the ad, let watch time pass and close
// the ad through the service, then read the names the target was paid. The second fixture toggles
// panels and compares the service's load counts before and after. Both depend on frames being run
// between a call and its effect.
class Rewards : public AdsTest {
  protected:
    Rewards() {
        target = &attach<RewardTarget>(root("Level"));
        ads_manager = &manager();
        frames(1);
        panel = &root("Panel");
        button = &attach<ShowRewardedAd>(*panel);
    }
    /// Runs frames until the rewarded ad is on screen.
    bool wait_for_ad() {
        // The 600-frame limit turns an ad that never appears into a false result, so the caller's
        // ASSERT fails instead of the loop running forever.
        for (int i = 0; i < 600 && service->full_screen_format() != "rewarded"; ++i) frames(1);
        return service->full_screen_format() == "rewarded";
    }
    void watch_and_close() {
        // The extra 0.1 s puts the close just past the required watch time; closing before it is
        // the unpaid case tested in ClosedEarlyPaysNothing. The frames after the close let its
        // handling reach the game before a test reads the result.
        advance(ads::kRewardedWatchSeconds + 0.1);
        service->close_full_screen();
        frames(3);
    }
    RewardTarget* target = nullptr;
    AdsManager* ads_manager = nullptr;
    GameObject* panel = nullptr;
    ShowRewardedAd* button = nullptr;
};

TEST_F(Rewards, WatchedToTheEndPaysTheButtonsRewardOnce) {
    button->ShowAd("DoubleRwrd");
    ASSERT_TRUE(wait_for_ad());
    watch_and_close();
    // Comparing the whole vector checks the name and the number of payments together.
    EXPECT_EQ(target->paid, std::vector<std::string>{"DoubleRwrd"});
    // Three more seconds give a late second payment time to show up, and the overlay time to go
    // away.
    advance(3);
    EXPECT_EQ(target->paid.size(), 1u);
    EXPECT_FALSE(ads_manager->overlay_shown());
}

TEST_F(Rewards, AWholeRunTouchesTheGameOnlyFromTheMainThread) {
    std::vector<std::string> violations;
    // The setter returns the handler it replaces, which is kept so it can be installed again after
    // the run.
    auto previous =
        set_thread_violation_handler([&](std::string_view what) { violations.emplace_back(what); });
    button->ShowAd("DoubleRwrd");
    ASSERT_TRUE(wait_for_ad());
    watch_and_close();
    // An interstitial follows the rewarded ad so that the callbacks of both full-screen formats
    // run under the thread check.
    ads_manager->ShowInterstitialAd();
    advance(7);
    service->close_full_screen();
    frames(3);
    set_thread_violation_handler(previous);
    EXPECT_EQ(target->paid, std::vector<std::string>{"DoubleRwrd"});
    // The streamed message is evaluated only when the expectation fails, which means the vector
    // has an entry, so front() is not called on an empty one.
    EXPECT_TRUE(violations.empty()) << violations.front();
}

TEST_F(Rewards, ClosedEarlyPaysNothing) {
    button->ShowAd("DoubleRwrd");
    ASSERT_TRUE(wait_for_ad());
    // One second short of the watch time, so the close comes before the reward is earned.
    advance(ads::kRewardedWatchSeconds - 1);
    service->close_full_screen();
    advance(3);
    EXPECT_TRUE(target->paid.empty());
    // Shows that the close was handled, so the empty payment list is not just the result of a
    // close that never arrived.
    EXPECT_EQ(log_count("Handle Ad OnAdClosed event received"), 1);
}

TEST_F(Rewards, LoadFailurePaysNothingAndSaysNoAds) {
    set([](ads::ServiceSettings& s) { s.fill = 0; });
    button->ShowAd("SkipLevel");
    // The leading space is part of the text being looked for.
    ASSERT_TRUE(run_until_logged(" AdMob Handle Ad Failed event received"));
    // The failure leaves the overlay up with a different headline at first; it is gone once
    // another 2.1 s have passed.
    EXPECT_EQ(ads_manager->overlay_headline(), AdsManager::kNoAdsHeadline);
    advance(2.1);
    EXPECT_FALSE(ads_manager->overlay_shown());
    EXPECT_TRUE(target->paid.empty());
}

TEST_F(Rewards, OfflineDoesNothingAtAll) {
    engine.device().internet_reachable = false;
    button->ShowAd("SkipLevel");
    EXPECT_FALSE(ads_manager->overlay_shown());
    // Waiting eight seconds rules out a load that is merely delayed, not only one started at the
    // press.
    advance(8);
    EXPECT_TRUE(loads("rewarded").empty());
    EXPECT_TRUE(target->paid.empty());
}

TEST_F(Rewards, SecondPressWhileLoadingReplacesTheAdAndPaysTheLastName) {
    button->ShowAd("DoubleRwrd");
    frames(5);
    button->ShowAd("SkipLevel");
    ASSERT_TRUE(wait_for_ad());
    watch_and_close();
    EXPECT_EQ(target->paid, std::vector<std::string>{"SkipLevel"});
    // Both presses reached the service as loads, yet one payment was made, under the name from the
    // second press.
    EXPECT_EQ(loads("rewarded").size(), 2u);
}

TEST_F(Rewards, RequesterGoneMeansTheRewardIsNotPaidToAnyone) {
    GameObject& other = root("OtherPanel");
    attach<ShowRewardedAd>(other);  // another reward component stays registered
    button->ShowAd("SkipLevelCutScene");
    ASSERT_TRUE(wait_for_ad());
    // The button goes with its panel while its ad is on screen. The component on the other panel
    // is still there, so an empty payment list shows that the reward does not pass to whichever
    // button remains.
    engine.destroy(*panel);
    watch_and_close();
    EXPECT_TRUE(target->paid.empty());
}

TEST_F(Rewards, DeactivatedRequesterKeepsItsWatchedRewardUnderItsOwnName) {
    GameObject& other = root("OtherPanel");
    auto& other_button = attach<ShowRewardedAd>(other);
    other_button.ShowAd("DoubleRwrd");  // an earlier press on another button
    button->ShowAd("SkipLevelCutScene");
    ASSERT_TRUE(wait_for_ad());
    panel->set_active(false);  // the requester goes inactive...
    other.set_active(false);
    other.set_active(true);  // ...and the other button, with its own name, registers last
    // Confirms the setup: the shared instance now points at the other button, whose name is
    // DoubleRwrd. If the payment took its name from that instance, the final check would see
    // DoubleRwrd instead of SkipLevelCutScene.
    ASSERT_TRUE(ShowRewardedAd::instance.same(&other_button));
    watch_and_close();
    EXPECT_EQ(target->paid, std::vector<std::string>{"SkipLevelCutScene"});
}

TEST_F(Rewards, EarnedTwiceByTheNetworkIsPaidOnce) {
    set([](ads::ServiceSettings& s) { s.failure = ads::Failure::DoubleReward; });
    button->ShowAd("DoubleRwrd");
    ASSERT_TRUE(wait_for_ad());
    watch_and_close();
    // A second payment would make this a two-element vector and fail the comparison.
    EXPECT_EQ(target->paid, std::vector<std::string>{"DoubleRwrd"});
}

TEST_F(Rewards, RemovedAdsLeaveTheRewardedAdOn) {
    // This is the same stored key that PlayerPrefManager's RemoveAds sets to 1; there it stops the
    // interstitial panel, here the rewarded ad must still run and pay.
    store.set_int(state::kRemoveAds, 1);
    button->ShowAd("DoubleRwrd");
    EXPECT_TRUE(ads_manager->overlay_shown());
    ASSERT_TRUE(wait_for_ad());
    watch_and_close();
    EXPECT_EQ(target->paid, std::vector<std::string>{"DoubleRwrd"});
}

TEST_F(Rewards, ClosedAndEarnedDoNotRestartTheOverlayOverANewerRequest) {
    button->ShowAd("DoubleRwrd");
    ASSERT_TRUE(wait_for_ad());
    advance(ads::kRewardedWatchSeconds + 0.1);
    service->close_full_screen();
    frames(3);
    button->ShowAd("SkipLevel");  // a new request puts the overlay up
    ASSERT_TRUE(ads_manager->overlay_shown());
    advance(1.9);  // the old request's closing sequence would hide it now
    EXPECT_TRUE(ads_manager->overlay_shown());
    // The headline is checked as well as visibility, since the older request could leave the
    // overlay up but change its text.
    EXPECT_EQ(ads_manager->overlay_headline(), AdsManager::kLoadingHeadline);
}

TEST_F(Rewards, TableOfNamesPaysOnlyKnownNamesWithATarget) {
    struct Case {
        const char* name;
        bool paid;
    };
    // Names go straight to pay_reward with no ad involved. The lower-case doublerwrd shows that
    // matching is case-sensitive, and the empty name shows that a missing name pays nothing.
    for (const Case& c :
         {Case{"DoubleRwrd", true}, Case{"SkipLevel", true}, Case{"SkipLevelCutScene", true},
          Case{"doublerwrd", false}, Case{"", false}, Case{"Rwrd1000", false} /* no menu here */}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pay_reward(c.name), c.paid);
    }
    // SkipLevel paid in the loop above, so a false result now comes from the missing target and
    // not from the name.
    engine.destroy(target->game_object());
    EXPECT_FALSE(pay_reward("SkipLevel"));
}

// --- Panel triggers ----------------------------------------------------------------------------

class Triggers : public AdsTest {
  protected:
    // Both formats are switched on in the setup callback, ahead of the first frame run here, so
    // the tests start with a manager that may show them.
    Triggers() {
        ads_manager = &manager([](AdsManager& a) {
            a.googleAdmob.AdmobBannerIds.IsShowBanner = true;
            a.googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds = true;
        });
        frames(1);
    }
    AdsManager* ads_manager = nullptr;
};

TEST_F(Triggers, BannerPanelRequestsItsOwnPlaceEachTimeItOpensAndHidesOnCloseWhenAsked) {
    GameObject& panel = root("Panel");
    // The panel is inactive before the component is attached, so the set_active(true) below is its
    // first opening and the load it causes can be counted.
    panel.set_active(false);
    attach<ShowBannerAds>(panel, [](ShowBannerAds& b) {
        b._BannerPosition = ad_config::BannerPosition::AdaptiveBottom;
        b.HideAds = true;
    });
    // Counting from here leaves out banner loads made before the panel opens.
    const std::size_t before = loads("banner").size();
    panel.set_active(true);
    advance(1);
    EXPECT_EQ(loads("banner").size(), before + 1);
    EXPECT_EQ(loads("banner").back().position, "bottom-left");
    panel.set_active(false);
    for (const auto& v : service->views()) {
        if (v.format == ads::Format::Banner) {
            EXPECT_FALSE(v.visible);
        }
    }
    panel.set_active(true);
    // Reopening asks for a banner again instead of showing the hidden one, and does so without
    // waiting for a frame.
    EXPECT_EQ(loads("banner").size(), before + 2);
}

TEST_F(Triggers, BannerStaysWhenThePanelDoesNotHideIt) {
    GameObject& panel = root("Panel");
    attach<ShowBannerAds>(panel, [](ShowBannerAds& b) { b.HideAds = false; });
    advance(1);
    panel.set_active(false);
    bool visible = false;
    // Accumulates over all views, so one visible banner among them is enough.
    for (const auto& v : service->views()) visible |= v.format == ads::Format::Banner && v.visible;
    EXPECT_TRUE(visible);
}

TEST_F(Triggers, MediumRectangleFollowsThePanelAndTheBannerFlagGatesIt) {
    advance(4);  // the start-up preload has loaded
    ASSERT_TRUE(ads_manager->medium_rectangle_loaded());
    GameObject& panel = root("Exit");
    attach<ShowMediumRectangle>(panel);
    EXPECT_TRUE(ads_manager->medium_rectangle_on_screen());
    const std::size_t before = loads("medium-rectangle").size();
    panel.set_active(false);
    EXPECT_FALSE(ads_manager->medium_rectangle_on_screen());
    // Hiding the rectangle also requests the next one, so the count rises by one as the panel
    // closes.
    EXPECT_EQ(loads("medium-rectangle").size(), before + 1);
    // With the banner record's flag off, the panel shows nothing.
    ads_manager->googleAdmob.AdmobBannerIds.IsShowBanner = false;
    advance(1);
    panel.set_active(true);
    EXPECT_FALSE(ads_manager->medium_rectangle_on_screen());
}

TEST_F(Triggers, InterstitialPanelShowsTheOverlayAndRemoveAdsStopsIt) {
    GameObject& panel = root("LevelComplete");
    panel.set_active(false);
    attach<Show_Admob_InterstitialAd>(panel);
    panel.set_active(true);
    EXPECT_TRUE(ads_manager->overlay_shown());
    advance(7);
    EXPECT_EQ(service->full_screen_format(), "interstitial");
    service->close_full_screen();
    frames(2);
    panel.set_active(false);

    GameObject& prefs = root("Prefs");
    attach<PlayerPrefManager>(prefs);
    PlayerPrefManager* p = PlayerPrefManager::Instance(engine);
    ASSERT_NE(p, nullptr);
    p->RemoveAds();
    EXPECT_EQ(store.get_int(state::kRemoveAds), 1);
    // Taken after ads are removed, so the comparison covers just the reopening of the panel.
    const std::size_t before = loads("interstitial").size();
    panel.set_active(true);
    EXPECT_FALSE(ads_manager->overlay_shown());
    EXPECT_EQ(loads("interstitial").size(), before);
}

TEST_F(Triggers, TriggersDoNothingWithoutAManager) {
    engine.destroy(ads_manager->game_object());
    // Counted once the manager is gone; the components then go through attaching, a button press
    // and closing without adding a request.
    const std::size_t before = service->requests().size();
    GameObject& panel = root("Panel");
    attach<ShowBannerAds>(panel);
    attach<ShowMediumRectangle>(panel);
    attach<Show_Admob_InterstitialAd>(panel);
    attach<ShowRewardedAd>(panel).ShowAd("DoubleRwrd");
    panel.set_active(false);
    EXPECT_EQ(service->requests().size(), before);
}

TEST_F(Triggers, PlayerPrefManagerWithoutAnInstanceLogsAndAnswersNone) {
    EXPECT_EQ(PlayerPrefManager::Instance(engine), nullptr);
    bool logged = false;
    for (const auto& e : engine.log().entries())
        logged |= e.text.find("no PlayerPrefManager") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(Triggers, DuplicatePlayerPrefManagerGoesAndTheFirstStaysRegistered) {
    auto& first = attach<PlayerPrefManager>(root("Prefs1"));
    attach<PlayerPrefManager>(root("Prefs2"));
    // The duplicate's object is looked up after a frame has run, which gives its removal time to
    // take effect.
    frames(1);
    EXPECT_EQ(PlayerPrefManager::Instance(engine), &first);
    EXPECT_EQ(engine.find("Prefs2"), nullptr);
}

}  // namespace
}  // namespace fb
