/*
 * Gives the game's ad objects their behaviour by passing each call, with the object's handle, to
 * the ads service. The service is looked up anew every time, so once it has stopped the calls fall
 * through: queries answer false and actions do nothing. The record is made while the object is
 * constructed and ended by destroy(), which the destructor also runs.
 */
#include "platform/ads/ad_objects.h"

namespace fb::ads {

namespace {
// A free function, since the handle is needed before the AdObject base exists. Without a service
// it returns a blank handle, whose generation of 0 the service matches to no ad.
AdHandle make(Engine& engine, Format f, const std::string& unit, AdSize size = AdSize::banner(),
              AdPosition position = AdPosition::Top) {
    AdsService* s = AdsService::of(engine);
    return s ? s->create(f, unit, size, position) : AdHandle{};
}
}  // namespace

void AdObject::set_events(AdEvents events) {
    if (AdsService* s = service()) s->subscribe(handle_, std::move(events));
}
void AdObject::load(const AdRequest& request) {
    if (AdsService* s = service()) s->load(handle_, request);
}
bool AdObject::is_loaded() const {
    AdsService* s = service();
    return s && s->is_loaded(handle_);
}
bool AdObject::is_showing() const {
    AdsService* s = service();
    return s && s->is_showing(handle_);
}
void AdObject::show() {
    if (AdsService* s = service()) s->show(handle_);
}
void AdObject::destroy() {
    if (!handle_.valid()) return;
    // After the engine has ended its services there is nothing left to tell.
    if (AdsService* s = service()) s->destroy(handle_);
    // Clearing the handle makes a second destroy(), such as the destructor's, return early.
    handle_ = {};
}

BannerView::BannerView(Engine& engine, const std::string& unit, AdSize size, AdPosition position,
                       bool medium)
    : AdObject(engine, make(engine, medium ? Format::MediumRectangle : Format::Banner, unit, size,
                            position)) {}

// The service keeps the hidden mark through a load, so a view hidden while loading stays off
// screen until show().
void BannerView::hide() {
    if (AdsService* s = service()) s->hide(handle_);
}

InterstitialAd::InterstitialAd(Engine& engine, const std::string& unit)
    : AdObject(engine, make(engine, Format::Interstitial, unit)) {}

RewardedAd::RewardedAd(Engine& engine, const std::string& unit)
    : AdObject(engine, make(engine, Format::Rewarded, unit)) {}

void AppOpenAd::load(Engine& engine, const std::string& unit, ScreenOrientation orientation,
                     const AdRequest& request,
                     std::function<void(AdHandle, std::optional<LoadError>)> done) {
    // With no running service the request is dropped and done is not called.
    if (AdsService* s = AdsService::of(engine))
        s->load_app_open(unit, orientation, request, std::move(done));
}

}  // namespace fb::ads
