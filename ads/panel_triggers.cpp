/*
 * Connects panels and buttons to the ad manager and sends earned rewards to whoever pays them.
 * Enabling or disabling a panel component shows or hides its ad, and does nothing when no
 * AdsManager is registered. A rewarded ad's type is a string that ends up in pay_reward(), which
 * picks the main menu or the published level manager. The remove-ads component stands apart and
 * only writes a stored flag.
 */
#include "ads/panel_triggers.h"

#include "ads/ads_manager.h"
#include "ads/level_rewards.h"
#include "menus/main_menu.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"

namespace fb {

// --- Level rewards target ----------------------------------------------------------------------

namespace {
// The plain pointer is valid only while `owner` lives, so it must be read through level_rewards(),
// which tests the owner first.
struct PublishedRewards {
    Weak<Component> owner;
    LevelRewards* rewards = nullptr;
};
PublishedRewards& published_rewards() {
    // Created on first use, so publishing does not depend on the initialisation order of globals.
    static PublishedRewards p;
    return p;
}
}  // namespace

void publish_level_rewards(Component& owner, LevelRewards& rewards) {
    // There is one slot: a newly published target replaces the previous one.
    published_rewards() = {&owner, &rewards};
}

LevelRewards* level_rewards() {
    const PublishedRewards& p = published_rewards();
    return p.owner ? p.rewards : nullptr;
}

// Returns true only when a known name found its target and the payout was called. An unknown name,
// or a target that is gone, gives false and pays nothing. Names must match exactly, including
// case.
bool pay_reward(std::string_view name) {
    if (name == "Rwrd1000") {
        MainMenu* menu = MainMenu::instance.get();
        if (!menu) return false;
        menu->MainMneuReward();
        return true;
    }
    LevelRewards* level = level_rewards();
    if (name == "DoubleRwrd") {
        if (!level) return false;
        level->DoubleReward();
        return true;
    }
    if (name == "SkipLevel") {
        if (!level) return false;
        level->skip();
        return true;
    }
    if (name == "SkipLevelCutScene") {
        if (!level) return false;
        level->SkipL1Reward();
        return true;
    }
    return false;
}

// --- Interstitial, banner and medium rectangle -------------------------------------------------

void Show_Admob_InterstitialAd::on_enable() {
    if (AdsManager* m = AdsManager::Instance.get()) m->ShowInterstitialAd();
}

void ShowBannerAds::describe(ClassBuilder<ShowBannerAds>& c) {
    c.field("_BannerPosition", &ShowBannerAds::_BannerPosition);
    c.field("HideAds", &ShowBannerAds::HideAds);
    c.op("ShowBanner", &ShowBannerAds::ShowBanner);
}

void ShowBannerAds::on_enable() {
    instance = this;
    ShowBanner();
}

void ShowBannerAds::ShowBanner() {
    AdsManager* m = AdsManager::Instance.get();
    // The position is read at each call, so a changed _BannerPosition applies the next time the
    // banner is shown.
    if (m && m->googleAdmob.AdmobBannerIds.IsShowBanner)
        m->ShowBannerads(ad_config::banner_position_name(_BannerPosition));
}

void ShowBannerAds::on_disable() {
    AdsManager* m = AdsManager::Instance.get();
    // With HideAds off, the banner stays up after this panel closes.
    if (m && HideAds) m->HideBannerAd();
    instance.reset();
}

void ShowMediumRectangle::on_enable() {
    AdsManager* m = AdsManager::Instance.get();
    // The banner record's flag gates the medium rectangle here (its own flag is tested inside).
    if (m && m->googleAdmob.AdmobBannerIds.IsShowBanner) m->ShowMediumRectangleads();
}

void ShowMediumRectangle::on_disable() {
    // Hides without testing the flag that on_enable() tests, so a rectangle already up is removed
    // even if the flag was switched off meanwhile.
    if (AdsManager* m = AdsManager::Instance.get()) m->HideMediumRectangleAd();
}

// --- Rewards -----------------------------------------------------------------------------------

void ShowRewardedAd::describe(ClassBuilder<ShowRewardedAd>& c) {
    c.op("ShowAd", &ShowRewardedAd::ShowAd);
    // The cast picks the overload without arguments, since the name alone is ambiguous. That
    // overload pays the type stored by the last ShowAd().
    c.op("GiveUserReWard",
         static_cast<void (ShowRewardedAd::*)()>(&ShowRewardedAd::GiveUserReWard));
}

void ShowRewardedAd::on_enable() {
    instance = this;
}
void ShowRewardedAd::on_disable() {
    instance.reset();
}

void ShowRewardedAd::ShowAd(std::string Type) {
    // Must be copied before `Type` is moved from on the next line.
    RewardType = Type;
    if (AdsManager* m = AdsManager::Instance.get()) m->ShowAdmobRewardedAd(*this, std::move(Type));
}

void ShowRewardedAd::GiveUserReWard() {
    GiveUserReWard(RewardType);
}

void ShowRewardedAd::GiveUserReWard(const std::string& reward) {
    pay_reward(reward);
}

// --- Remove ads --------------------------------------------------------------------------------

void PlayerPrefManager::describe(ClassBuilder<PlayerPrefManager>& c) {
    c.op("RemoveAds", &PlayerPrefManager::RemoveAds);
}

void PlayerPrefManager::awake() {
    // Unlike the ad manager, the surviving object is not marked to outlive scene loads.
    if (!_instance) {
        _instance = this;
    } else if (!_instance.same(this)) {
        engine().destroy(game_object());
    }
}

void PlayerPrefManager::on_disable() {
    if (_instance.same(this)) _instance.reset();
}

// Can return null, so callers must test the result; a failed search is logged and repeated on the
// next call.
PlayerPrefManager* PlayerPrefManager::Instance(Engine& engine) {
    if (!_instance) {
        _instance = engine.find_object_of_type<PlayerPrefManager>();
        if (!_instance)
            engine.log().debug(
                "PlayerPrefManager.Instance: no PlayerPrefManager in the scene (a component "
                "cannot exist without its object)");
    }
    return _instance.get();
}

void PlayerPrefManager::RemoveAds() {
    // Only records the choice; a banner already on screen is not hidden here.
    engine().store().set_int(state::kRemoveAds, 1);
}

}  // namespace fb
