// AdsManager_Admob: a second, self-contained ad manager. It preloads an interstitial, a rewarded
// ad and an app-open ad when it first runs, reloads the interstitial after each close and the
// rewarded ad after each reward, retries failed banner and interstitial loads a few times, and
// reports a closed interstitial and an earned reward through two events. Nothing of the game
// calls it; only buttons bound in a scene do. Kept across scene loads once registered.
// Everything it does in answer to the ads service runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ads/ad_config.h"
#include "platform/ads/ad_objects.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"

namespace fb {

class Engine;

class AdsManager_Admob : public Behaviour {
  public:
    using actionRewardedCompleted = std::function<void()>;
    using actionInterstitialClosed = std::function<void()>;

    /// The registered manager; looked for among the loaded objects when none is.
    static AdsManager_Admob* Instance(Engine& engine);

    AdType adType = AdType::TestAds;
    AdPriority adPriority = AdPriority::Admob;
    ads::AdPosition bannerPosition = ads::AdPosition::Bottom;
    ads::AdPosition BigBannerPosition = ads::AdPosition::BottomLeft;
    std::string appID;
    std::string admobInterstitalId;
    std::string admobBannerId;
    std::string admobBannerMediumId;
    std::string admobRewardedId;
    std::string OpenAdVeltoID;

    /// Subscriptions to the two events; safe from any thread. Returns an id for unsubscribing.
    int subscribe_onRewardedVideoCompleteEvent(actionRewardedCompleted fn);
    int subscribe_onInterstitialClosedEvent(actionInterstitialClosed fn);
    void unsubscribe(int id);

    void RequestAdmobInterstitial();
    void ShowAdmobInterstitial();
    bool IsInterstitialLoaded() const;
    void ShowInterstitialAds();
    void RequestAdmobRewardedVideo();
    bool IsRewardedVideoLoaded() const;
    bool IsRewardedVideoAvailable();
    void ShowRewardedVideo();
    void RequestAndShowAdmobBanner();
    void HideAdmobBanner();
    void RequestAndShowAdmobBigBanner();
    void HideAdmobBigBanner();
    void LoadOpenAd();
    void ShowAdIfAvailable();

    int banner_retries() const { return bannerRecheckCounter; }
    int interstitial_retries() const { return interRecheckCounter; }

    void awake() override;
    void start() override;
    void on_disable() override;
    static void describe(ClassBuilder<AdsManager_Admob>& c);

  private:
    struct Subscriber {
        int id;
        bool rewarded;
        std::function<void()> fn;
    };
    void raise(bool rewarded);
    std::function<void(std::function<void(AdsManager_Admob&)>)> poster();
    ads::AdRequest make_request() const;

    void HandleOnAdmobBannerLoaded(const std::string& args);
    void HandleOnAdmobBannerFailedToLoad(const std::string& error);
    void HandleOnInterstitalLoaded(const std::string& args);
    void HandleOnInterstitialFailedToLoad(const std::string& error);
    void HandleOnInterstitialClosed(const std::string& args);
    void HandleRewardedAdLoaded(const std::string& args);
    void HandleAdmobRewardedFailedToLoad(const std::string& args);
    void HandleAdmobEarnedReward(const std::string& reward);
    void HandleAdmobRewardedAdClosed(const std::string& args);

    inline static Weak<AdsManager_Admob> instance;

    std::unique_ptr<ads::InterstitialAd> admobInterstitial;
    std::unique_ptr<ads::BannerView> admobBannerView;
    std::unique_ptr<ads::BannerView> admobBannerViewBig;
    std::unique_ptr<ads::RewardedAd> admobRewardBasedVideo;
    std::unique_ptr<ads::RewardedAd> rewarded_on_screen_;  // kept until it closes
    std::unique_ptr<ads::AppOpenAd> ad;
    int bannerRecheckCounter = 0;
    int interRecheckCounter = 0;
    // One load in flight per kind: a request while one is loading is not made.
    bool interstitial_loading_ = false, rewarded_loading_ = false, banner_loading_ = false,
         big_banner_loading_ = false, app_open_loading_ = false;

    mutable std::mutex subscribers_mutex_;
    std::vector<Subscriber> subscribers_;
    int next_subscriber_ = 0;
};

}  // namespace fb
