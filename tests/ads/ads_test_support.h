// Test support for the game's ad code: the engine of GameTest with a running local ads service
// (latency and fill as each test sets them), an ad manager on a kept object, and helpers that
// read what the service was asked for. Everything runs on the virtual clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "ads/level_rewards.h"
#include "ads/panel_triggers.h"
#include "ads/register.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "state/saved_keys.h"
#include "tests/menus/game_test_support.h"

namespace fb::testing {

/// A stand-in for the level manager: counts the rewards paid to it, by name.
class RewardTarget : public Behaviour, public LevelRewards {
  public:
    std::vector<std::string> paid;
    void DoubleReward() override { paid.push_back("DoubleRwrd"); }
    void skip() override { paid.push_back("SkipLevel"); }
    void SkipL1Reward() override { paid.push_back("SkipLevelCutScene"); }
    void awake() override { publish_level_rewards(*this, *this); }
    static void describe(ClassBuilder<RewardTarget>&) {}
};

class AdsTest : public GameTest {
  protected:
    AdsTest() {
        register_ads_classes();
        ClassRegistry::global().add<RewardTarget>("RewardTarget");
        service = &ads::AdsService::install(engine);
        set([](ads::ServiceSettings& s) { s.latency = 0.5; });
    }

    template <class F>
    void set(F&& change) {
        ads::ServiceSettings s = service->settings();
        change(s);
        service->set_settings(s);
    }

    /// A manager on its own root object with the menu's live units; `setup` fills its records.
    AdsManager& manager(const std::function<void(AdsManager&)>& setup = {}) {
        return attach<AdsManager>(root("AdsManager"), [&](AdsManager& m) {
            m.googleAdmob.AdmobBannerIds.AdmobBannerID = kLiveBanner;
            m.googleAdmob.AdmobMediumRectangleIds.AdmobMediumRectangleID = kLiveMedium;
            m.googleAdmob.AdmobinterstitalIds.AdmobInterstitalID = kLiveInterstitial;
            m.googleAdmob.AdmobRewardedIds.AdmobRewardedID = kLiveRewarded;
            m.OpenAdVeltoID = kLiveAppOpen;
            if (setup) setup(m);
        });
    }

    std::vector<ads::RequestRecord> loads(const std::string& format = "") const {
        std::vector<ads::RequestRecord> out;
        for (auto& r : service->requests())
            if (r.kind == "load" && (format.empty() || r.format == format)) out.push_back(r);
        return out;
    }
    int log_count(const std::string& text) const {
        int n = 0;
        for (const auto& e : engine.log().entries()) n += e.text == text;
        return n;
    }
    /// Runs frames until `text` has been logged (at most `seconds`); true when it was.
    bool run_until_logged(const std::string& text, double seconds = 10) {
        const double end = engine.real_time() + seconds;
        while (log_count(text) == 0 && engine.real_time() < end) engine.step(1.0 / 60);
        return log_count(text) > 0;
    }

    static constexpr const char* kLiveBanner = "fb-app-pub-4817350092736152/2039481765";
    static constexpr const char* kLiveMedium = "fb-app-pub-4817350092736152/7719204836";
    static constexpr const char* kLiveInterstitial = "fb-app-pub-4817350092736152/5530871294";
    static constexpr const char* kLiveRewarded = "fb-app-pub-4817350092736152/9104462573";
    static constexpr const char* kLiveAppOpen = "fb-app-pub-4817350092736152/3368015942";

    ads::AdsService* service = nullptr;
};

}  // namespace fb::testing
