// The ad components on user-interface panels: an interstitial when a panel opens, a banner or
// the medium rectangle while it is open, reward buttons that start a rewarded ad and pay the
// reward by name, and the remove-ads button. Created and destroyed with their scene; they reach
// the ad manager through AdsManager::Instance and do nothing while there is none.
#pragma once

#include <string>
#include <string_view>

#include "ads/ad_config.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"

namespace fb {

class Engine;

/// Pays the reward named `name` ("Rwrd1000", "DoubleRwrd", "SkipLevel", "SkipLevelCutScene")
/// through the menu or the level manager; false when the name is unknown or its target absent.
bool pay_reward(std::string_view name);

class Show_Admob_InterstitialAd : public Behaviour {
  public:
    void on_enable() override;
    static void describe(ClassBuilder<Show_Admob_InterstitialAd>&) {}
};

class ShowBannerAds : public Behaviour {
  public:
    using BannerPosition = ad_config::BannerPosition;
    inline static Weak<ShowBannerAds> instance;

    BannerPosition _BannerPosition = BannerPosition::TopSmartBanner;
    bool HideAds = false;

    void ShowBanner();
    void on_enable() override;
    void on_disable() override;
    static void describe(ClassBuilder<ShowBannerAds>& c);
};

class ShowMediumRectangle : public Behaviour {
  public:
    void on_enable() override;
    void on_disable() override;
    static void describe(ClassBuilder<ShowMediumRectangle>&) {}
};

class ShowRewardedAd : public Behaviour {
  public:
    inline static Weak<ShowRewardedAd> instance;

    /// A reward button: remembers the name and asks the manager for a rewarded ad.
    void ShowAd(std::string Type);
    /// Pays the reward of this component's last press.
    void GiveUserReWard();
    /// Pays `reward` (the name the press that earned it asked for).
    void GiveUserReWard(const std::string& reward);
    const std::string& reward_type() const { return RewardType; }

    void on_enable() override;
    void on_disable() override;
    static void describe(ClassBuilder<ShowRewardedAd>& c);

  private:
    std::string RewardType;
};

class PlayerPrefManager : public Behaviour {
  public:
    /// The registered component; looked for in the scene when none is. Logs and answers
    /// nullptr when there is none (a component cannot exist without its object).
    static PlayerPrefManager* Instance(Engine& engine);

    /// Turns banners, the medium rectangle and interstitials off for good.
    void RemoveAds();

    void awake() override;
    void on_disable() override;
    static void describe(ClassBuilder<PlayerPrefManager>& c);

  private:
    inline static Weak<PlayerPrefManager> _instance;
};

}  // namespace fb
