// The ad objects the game owns: a banner view, an interstitial, a rewarded ad and an app-open
// ad. Each is a handle to the ads service's record; destroying the object destroys the ad (its
// later answers are dropped). Made and used on the main thread; the events they raise run on
// the service's side, so a handler only posts to the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ads/ads_service.h"

namespace fb::ads {

class AdObject {
  public:
    AdObject(const AdObject&) = delete;
    AdObject& operator=(const AdObject&) = delete;
    virtual ~AdObject() { destroy(); }

    AdHandle handle() const { return handle_; }
    /// Sets the ad's callbacks (do it before loading, as the game does).
    void set_events(AdEvents events);
    void load(const AdRequest& request);
    bool is_loaded() const;
    void show();
    /// On screen now (a full-screen ad between its show and its close).
    bool is_showing() const;
    /// Ends the ad; later calls do nothing.
    void destroy();

  protected:
    AdObject(Engine& engine, AdHandle h) : engine_(&engine), handle_(h) {}
    AdsService* service() const { return AdsService::of(*engine_); }
    Engine* engine_;
    AdHandle handle_;
};

/// A banner-style view (a banner or the medium rectangle): displayed once loaded unless hidden.
class BannerView : public AdObject {
  public:
    BannerView(Engine& engine, const std::string& unit, AdSize size, AdPosition position,
               bool medium = false);
    void hide();
};

class InterstitialAd : public AdObject {
  public:
    InterstitialAd(Engine& engine, const std::string& unit);
};

class RewardedAd : public AdObject {
  public:
    RewardedAd(Engine& engine, const std::string& unit);
};

class AppOpenAd : public AdObject {
  public:
    /// Asks for an app-open ad; `done` (service side) gets its handle or an error. Wrap the
    /// handle with adopt() on the main thread.
    static void load(Engine& engine, const std::string& unit, ScreenOrientation orientation,
                     const AdRequest& request,
                     std::function<void(AdHandle, std::optional<LoadError>)> done);
    AppOpenAd(Engine& engine, AdHandle loaded) : AdObject(engine, loaded) {}
};

}  // namespace fb::ads
