#include "platform/ads/ad_objects.h"

namespace fb::ads {

namespace {
AdHandle make(Format f, const std::string& unit, AdSize size = AdSize::banner(),
              AdPosition position = AdPosition::Top) {
    AdsService* s = AdsService::current();
    return s ? s->create(f, unit, size, position) : AdHandle{};
}
}  // namespace

void AdObject::set_events(AdEvents events) {
    if (AdsService* s = AdsService::current()) s->subscribe(handle_, std::move(events));
}
void AdObject::load(const AdRequest& request) {
    if (AdsService* s = AdsService::current()) s->load(handle_, request);
}
bool AdObject::is_loaded() const {
    AdsService* s = AdsService::current();
    return s && s->is_loaded(handle_);
}
bool AdObject::is_showing() const {
    AdsService* s = AdsService::current();
    return s && s->is_showing(handle_);
}
void AdObject::show() {
    if (AdsService* s = AdsService::current()) s->show(handle_);
}
void AdObject::destroy() {
    if (!handle_.valid()) return;
    if (AdsService* s = AdsService::current()) s->destroy(handle_);
    handle_ = {};
}

BannerView::BannerView(const std::string& unit, AdSize size, AdPosition position, bool medium)
    : AdObject(make(medium ? Format::MediumRectangle : Format::Banner, unit, size, position)) {}

void BannerView::hide() {
    if (AdsService* s = AdsService::current()) s->hide(handle_);
}

InterstitialAd::InterstitialAd(const std::string& unit)
    : AdObject(make(Format::Interstitial, unit)) {}

RewardedAd::RewardedAd(const std::string& unit) : AdObject(make(Format::Rewarded, unit)) {}

void AppOpenAd::load(const std::string& unit, ScreenOrientation orientation,
                     const AdRequest& request,
                     std::function<void(AdHandle, std::optional<LoadError>)> done) {
    if (AdsService* s = AdsService::current())
        s->load_app_open(unit, orientation, request, std::move(done));
}

}  // namespace fb::ads
