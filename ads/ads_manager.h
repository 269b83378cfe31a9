// AdsManager: the game's advertising manager. It lives on an object kept across scene loads
// and is reached through `Instance`. It gates every ad on connectivity and the saved
// "RemoveAds" flag, builds the loading overlay shown while a full-screen ad is fetched, asks
// the local ads service for banners, the medium rectangle, interstitials, rewarded and
// app-open ads, and brings the advertising up on its first frame. Created by the scene that
// holds it (the splash); a duplicate made by a later scene destroys itself.
//
// Sections of ads_manager.cpp: single instance and start-up, gate and overlay, links and back
// key, banner and medium rectangle, interstitial, rewarded, app-open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ads/ad_config.h"
#include "menus/app_open_ads.h"
#include "platform/ads/ad_objects.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace fb {

namespace ui {
class Canvas;
class Text;
}  // namespace ui

class ShowRewardedAd;

/// The banner size and screen position a position name stands for; nullopt for any other
/// text (names match exactly and case-sensitively).
std::optional<std::pair<ads::AdSize, ads::AdPosition>> banner_placement(std::string_view name);
/// The screen position of a medium-rectangle corner; centre for a value outside the four.
ads::AdPosition medium_rectangle_position(ad_config::MediumAdsPosition corner);

class AdsManager : public Behaviour, public menus::AppOpenAds {
  public:
    using BannerPosition = ad_config::BannerPosition;
    using MediumAdsPosition = ad_config::MediumAdsPosition;
    using NativePosition = ad_config::NativePosition;
    using GoogleAdmob = ad_config::GoogleAdmob;
    using GameLinks = ad_config::GameLinks;

    static constexpr const char* kLoadingHeadline = "Please Wait Loading Ads...";
    static constexpr const char* kNoAdsHeadline = "Ads Not Available This Time...";

    /// The registered manager; empty once its object is gone.
    inline static Weak<AdsManager> Instance;

    bool isTestAds = false;
    GoogleAdmob googleAdmob;
    GameLinks Links;
    std::string LoadingBg;      ///< sprite of the overlay panel; black when empty
    Ref<GameObject> FadeINOUT;  ///< flashed by imgFadeIN
    std::string OpenAdVeltoID = ads::sample_unit(ads::Format::AppOpen);

    // --- Operations bound to buttons or called by other parts -------------------------------
    void CreatLoading();
    void imgFadeIN();
    void imgFadeOUT();
    void RateUs();
    void MoreGames();
    void PrivacyPolicy();
    void ExitGame();

    void ShowBannerads(std::string name);
    void HideBannerAd();
    void DestroyBannerAd();
    void LoadMediumRectangle();
    void ShowMediumRectangleads();
    void HideMediumRectangleAd();
    void DestroyMediumRectangleAd();

    void ShowInterstitialAd();
    void DestroyInterstitialAd();

    /// A rewarded ad for the registered reward component's last reward name.
    void ShowAdmobRewardedAd();
    /// A rewarded ad whose reward `reward` is paid to `requester` once earned.
    void ShowAdmobRewardedAd(ShowRewardedAd& requester, std::string reward);

    void LoadOpenAd();
    void ShowAdIfAvailable() override;
    void RemoveAllAds();

    // --- Engine steps ------------------------------------------------------------------------
    void awake() override;
    void start() override;
    void update() override;
    void on_disable() override;
    static void describe(ClassBuilder<AdsManager>& c);
    static void describe_records(ClassInfo& info);

    // --- What the console and tests look at --------------------------------------------------
    bool overlay_built() const;
    bool overlay_shown() const;
    std::string overlay_headline() const;
    bool IsOpenAdAvailable() const { return ad != nullptr; }
    bool medium_rectangle_on_screen() const { return IsDisPlayMediumRectangle; }
    bool medium_rectangle_loaded() const { return IsLoadNormalMediumRectangle; }
    bool has_banner_view() const { return bannerView != nullptr; }
    bool has_medium_rectangle_view() const { return bannerViewMediumRectangle != nullptr; }
    bool has_interstitial() const { return interstitialAd != nullptr; }
    ads::AdSize banner_size() const { return BannerTempadSize; }
    ads::AdPosition banner_position() const { return BannerTemppos; }
    /// The unit each format's next load would use.
    std::string unit_for(ads::Format format) const;

  private:
    bool InternetStatus() const;
    bool CheckAdsStatus() const;
    void ShowLoading(bool show);
    Vec3 SetPanelPosition();
    void set_headline(const char* text);
    /// The overlay belongs to the last full-screen request that put it up; the sequences and
    /// handlers of an older request leave it alone.
    bool owns_overlay(ads::Format format, std::uint64_t request) const {
        return overlay_format_ == format && overlay_request_ == request;
    }
    ads::AdRequest make_request() const;
    /// Queues `work` for this manager on the main thread (safe from the service's side).
    std::function<void(std::function<void(AdsManager&)>)> poster();

    void Initializing();
    void RequestBanner(ads::AdSize size, ads::AdPosition position);
    void RequestMediumRectangle(ads::AdSize size, ads::AdPosition position);
    void LoadInterstitialAds();
    Sequence Show_InterstitialAd(bool Check, std::uint64_t request);
    void LoadRewardedAd();
    Sequence Show_RewardedAd(bool Check, std::uint64_t request);
    void GiveRewardedNoCallBack(std::uint64_t request);

    std::string TestBannerID = ads::sample_unit(ads::Format::Banner);
    std::string TestMediumRectangleID = ads::sample_unit(ads::Format::MediumRectangle);
    std::string TestAppOpenID = ads::sample_unit(ads::Format::AppOpen);
    std::string TestInterstitalID = ads::sample_unit(ads::Format::Interstitial);
    std::string TestRewardedID = ads::sample_unit(ads::Format::Rewarded);

    bool IsDisPlayMediumRectangle = false;
    bool IsLoadNormalMediumRectangle = false;
    std::unique_ptr<ads::BannerView> bannerView;
    std::unique_ptr<ads::BannerView> bannerViewMediumRectangle;
    std::unique_ptr<ads::InterstitialAd> interstitialAd;
    std::unique_ptr<ads::RewardedAd> RewardedAd;
    ads::AdSize BannerTempadSize, MediumRectangleTempadSize = ads::AdSize::medium_rectangle();
    ads::AdPosition BannerTemppos = ads::AdPosition::Top;
    ads::AdPosition MediumRectangleTemppos = ads::AdPosition::BottomLeft;
    Vec2 Loadinganchor_Min{0, 0}, Loadinganchor_Mix{1, 1};
    Weak<GameObject> LoadingCanvas;
    Vec3 LoadingPanelPosition{0, 0, 0};
    Weak<ui::Text> LoadingText;
    std::unique_ptr<ads::AppOpenAd> ad;

    // Each request of a format gets a number; answers and sequences of an older one are dropped.
    std::uint64_t banner_request_ = 0, medium_request_ = 0, interstitial_request_ = 0,
                  rewarded_request_ = 0;
    /// The reward of the current rewarded request: who asked, for what, whether it was paid.
    struct PendingReward {
        std::uint64_t request = 0;
        Weak<ShowRewardedAd> requester;
        std::string reward;
        bool paid = false;
    } reward_;
    ads::Format overlay_format_ = ads::Format::Banner;
    std::uint64_t overlay_request_ = 0;
    bool first_run_done_ = false;
};

}  // namespace fb
