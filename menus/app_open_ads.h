// Where the menu finds the app-open ad service: the ad manager publishes itself here when its
// object is created. Until one is published (or once its object is gone) the menu skips the ad.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace fb::menus {

class AppOpenAds {
  public:
    virtual ~AppOpenAds() = default;
    /// Shows the loaded app-open ad, if there is one.
    virtual void ShowAdIfAvailable() = 0;
};

/// Publishes `ads`, which lives as long as the component `owner`.
void publish_app_open_ads(Component& owner, AppOpenAds& ads);
/// The published service while its owner lives, else nullptr.
AppOpenAds* app_open_ads();

}  // namespace fb::menus
