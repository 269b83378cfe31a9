/*
 * Adds the advertising component classes to the global ClassRegistry under their text names, once
 * the ad platform's own classes have been registered.
 */
#include "ads/register.h"

#include "ads/ads_manager.h"
#include "ads/ads_manager_admob.h"
#include "ads/gdpr_script.h"
#include "ads/panel_triggers.h"
#include "platform/ads/ad_display.h"
#include "platform/core/registry.h"

namespace fb {

void register_ads_classes() {
    ads::register_ads_platform_classes();
    auto& registry = ClassRegistry::global();
    // What add returns is handed straight to describe_records, so the records are described
    // through this same AdsManager entry.
    AdsManager::describe_records(registry.add<AdsManager>("AdsManager"));
    registry.add<AdsManager_Admob>("AdsManager_Admob");
    registry.add<GDPRScript>("GDPRScript");
    registry.add<Show_Admob_InterstitialAd>("Show_Admob_InterstitialAd");
    registry.add<ShowBannerAds>("ShowBannerAds");
    registry.add<ShowMediumRectangle>("ShowMediumRectangle");
    registry.add<ShowRewardedAd>("ShowRewardedAd");
    registry.add<PlayerPrefManager>("PlayerPrefManager");
}

}  // namespace fb
