/*
 * Requests and shows five kinds of ads, and turns the ads service's callbacks into log lines, game
 * events and follow-up requests. A request builds a new ad object, sets that kind's loading flag,
 * attaches callbacks and starts the load; only the app-open ad gets its object after the load
 * succeeds. Callbacks do no work on the service's side: they post it through poster() to the main
 * thread, where an answer for an ad that is no longer held is ignored. A load's outcome clears the
 * loading flag before its handler runs, because a handler may request again at once and a request
 * returns early while its flag is set.
 */
#include "ads/ads_manager_admob.h"

#include "ads/main_thread.h"
#include "platform/core/engine.h"

namespace fb {

// The registered names are separate strings, so renaming a member here leaves its registered name
// unchanged unless the string is edited too.
void AdsManager_Admob::describe(ClassBuilder<AdsManager_Admob>& c) {
    c.field("adType", &AdsManager_Admob::adType);
    c.field("adPriority", &AdsManager_Admob::adPriority);
    c.field("bannerPosition", &AdsManager_Admob::bannerPosition);
    c.field("BigBannerPosition", &AdsManager_Admob::BigBannerPosition);
    c.field("appID", &AdsManager_Admob::appID);
    c.field("admobInterstitalId", &AdsManager_Admob::admobInterstitalId);
    c.field("admobBannerId", &AdsManager_Admob::admobBannerId);
    c.field("admobBannerMediumId", &AdsManager_Admob::admobBannerMediumId);
    c.field("admobRewardedId", &AdsManager_Admob::admobRewardedId);
    c.field("OpenAdVeltoID", &AdsManager_Admob::OpenAdVeltoID);
    c.op("RequestAdmobInterstitial", &AdsManager_Admob::RequestAdmobInterstitial);
    c.op("ShowAdmobInterstitial", &AdsManager_Admob::ShowAdmobInterstitial);
    c.op("ShowInterstitialAds", &AdsManager_Admob::ShowInterstitialAds);
    c.op("RequestAdmobRewardedVideo", &AdsManager_Admob::RequestAdmobRewardedVideo);
    c.op("ShowRewardedVideo", &AdsManager_Admob::ShowRewardedVideo);
    c.op("RequestAndShowAdmobBanner", &AdsManager_Admob::RequestAndShowAdmobBanner);
    c.op("HideAdmobBanner", &AdsManager_Admob::HideAdmobBanner);
    c.op("RequestAndShowAdmobBigBanner", &AdsManager_Admob::RequestAndShowAdmobBigBanner);
    c.op("HideAdmobBigBanner", &AdsManager_Admob::HideAdmobBigBanner);
    c.op("LoadOpenAd", &AdsManager_Admob::LoadOpenAd);
    c.op("ShowAdIfAvailable", &AdsManager_Admob::ShowAdIfAvailable);
}

// --- Single instance and start-up --------------------------------------------------------------

void AdsManager_Admob::awake() {
    // The first manager registers itself and is kept across scene loads; a different one arriving
    // later destroys its own game object. When Instance() has already registered this same object,
    // neither branch runs.
    if (!instance) {
        instance = this;
        engine().dont_destroy_on_load(game_object());
    } else if (!instance.same(this)) {
        engine().destroy(game_object());
    }
}

void AdsManager_Admob::on_disable() {
    // The identity test keeps a duplicate that is being disabled from clearing the registration of
    // the manager that stays.
    if (instance.same(this)) instance.reset();
}

AdsManager_Admob* AdsManager_Admob::Instance(Engine& engine) {
    if (!instance) {
        instance = engine.find_object_of_type<AdsManager_Admob>();
        // Only an object without a parent is marked to survive scene loads here; a manager found
        // on a child object is registered but not marked. When nothing is found the result is
        // null, and the next call searches again.
        if (AdsManager_Admob* found = instance.get();
            found && found->game_object().parent() == nullptr)
            engine.dont_destroy_on_load(found->game_object());
    }
    return instance.get();
}

void AdsManager_Admob::start() {
    // A duplicate that lost in awake() must not start loads of its own.
    if (!instance.same(this)) return;
    // The sample ids have to be in place before the requests below, which read the id fields when
    // they build their ads. The medium rectangle gets the sample unit of the ordinary banner
    // format.
    if (adType == AdType::TestAds) {
        appID = ads::sample_app_id();
        admobInterstitalId = ads::sample_unit(ads::Format::Interstitial);
        admobBannerId = ads::sample_unit(ads::Format::Banner);
        admobBannerMediumId = ads::sample_unit(ads::Format::Banner);
        admobRewardedId = ads::sample_unit(ads::Format::Rewarded);
        OpenAdVeltoID = ads::sample_unit(ads::Format::AppOpen);
    }
    // The answer to initialisation is only logged. The three requests below neither wait for it
    // nor depend on a service being present.
    if (ads::AdsService* s = ads::AdsService::of(engine())) {
        auto post = poster();
        s->initialize([post](std::vector<ads::AdapterStatus>) {
            post([](AdsManager_Admob& m) { m.engine().log().debug("Initialized"); });
        });
    }
    RequestAdmobInterstitial();
    RequestAdmobRewardedVideo();
    LoadOpenAd();
}

// Returns a function that service callbacks can keep instead of a pointer to the manager. It holds
// a weak handle, tested on the main thread before the work runs, so an answer that arrives after
// the manager is gone is dropped. The engine is held by raw pointer and must still exist when a
// callback posts.
std::function<void(std::function<void(AdsManager_Admob&)>)> AdsManager_Admob::poster() {
    Engine* e = &engine();
    Weak<AdsManager_Admob> self(this);
    return [e, self](std::function<void(AdsManager_Admob&)> work) {
        post_to_owner<AdsManager_Admob>(e, self, "AdsManager_Admob: an answer of the ads service",
                                        std::move(work));
    };
}

ads::AdRequest AdsManager_Admob::make_request() const {
    ads::AdRequest r;
    const ads::AdsService* s = ads::AdsService::of(engine());
    // Personalised ads need both a service and its permission; with no service the request is
    // marked non-personalised. The permission is read for each request, so a change affects the
    // next load and not an ad already requested.
    r.non_personalized = !(s && s->personalized_allowed());
    return r;
}

// --- Events ------------------------------------------------------------------------------------

int AdsManager_Admob::subscribe_onRewardedVideoCompleteEvent(actionRewardedCompleted fn) {
    std::lock_guard lock(subscribers_mutex_);
    // Both events draw ids from one counter, which is why unsubscribe() needs only the id: a first
    // reward subscription gets 1 and an interstitial one made next gets 2. The lock also covers
    // reading the counter for the return value.
    subscribers_.push_back({++next_subscriber_, true, std::move(fn)});
    return next_subscriber_;
}

int AdsManager_Admob::subscribe_onInterstitialClosedEvent(actionInterstitialClosed fn) {
    std::lock_guard lock(subscribers_mutex_);
    subscribers_.push_back({++next_subscriber_, false, std::move(fn)});
    return next_subscriber_;
}

void AdsManager_Admob::unsubscribe(int id) {
    std::lock_guard lock(subscribers_mutex_);
    // An id that is not in the list, such as one already removed, changes nothing.
    std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
}

// Copies the matching handlers under the lock and calls them after releasing it. A handler may
// therefore subscribe or unsubscribe without deadlocking on the non-recursive mutex. A handler
// removed by an earlier one during the same raise is still called that once, since the copy was
// already taken.
void AdsManager_Admob::raise(bool rewarded) {
    std::vector<std::function<void()>> fns;
    {
        std::lock_guard lock(subscribers_mutex_);
        for (const auto& s : subscribers_)
            if (s.rewarded == rewarded && s.fn) fns.push_back(s.fn);
    }
    for (auto& fn : fns) fn();
}

// --- Interstitial ------------------------------------------------------------------------------

void AdsManager_Admob::RequestAdmobInterstitial() {
    // Without this test a second request would replace the ad whose load is still running, and
    // that load's answer would then be ignored.
    if (interstitial_loading_) return;
    admobInterstitial = std::make_unique<ads::InterstitialAd>(engine(), admobInterstitalId);
    interstitial_loading_ = true;
    const ads::AdHandle h = admobInterstitial->handle();
    // Copied so that the log names the unit this ad was requested with, even if the public field
    // changes later.
    const std::string unit = admobInterstitalId;
    auto post = poster();
    // Compares by handle, on the main thread, because answers run in a later frame and the member
    // may hold a newer ad by then. An answer for a replaced ad must not clear the flag of the load
    // that replaced it.
    auto current = [h](AdsManager_Admob& m) {
        return m.admobInterstitial && m.admobInterstitial->handle() == h;
    };
    ads::AdEvents ev;
    ev.loaded = [post, current, unit] {
        post([current, unit](AdsManager_Admob& m) {
            if (!current(m)) return;
            m.interstitial_loading_ = false;
            m.HandleOnInterstitalLoaded(unit);
        });
    };
    ev.failed_to_load = [post, current](ads::LoadError e) {
        post([current, e](AdsManager_Admob& m) {
            if (!current(m)) return;
            m.interstitial_loading_ = false;
            m.HandleOnInterstitialFailedToLoad(e.message);
        });
    };
    ev.closed = [post, current, unit] {
        post([current, unit](AdsManager_Admob& m) {
            if (current(m)) m.HandleOnInterstitialClosed(unit);
        });
    };
    admobInterstitial->set_events(std::move(ev));
    admobInterstitial->load(make_request());
}

bool AdsManager_Admob::IsInterstitialLoaded() const {
    return admobInterstitial && admobInterstitial->is_loaded();
}

// Shows a loaded ad, or else only starts a load: an ad requested here is not shown when it
// arrives, so the caller has to ask again. adPriority is not consulted, unlike in
// ShowInterstitialAds().
void AdsManager_Admob::ShowAdmobInterstitial() {
    if (IsInterstitialLoaded())
        admobInterstitial->show();
    else
        RequestAdmobInterstitial();
}

void AdsManager_Admob::ShowInterstitialAds() {
    if (adPriority != AdPriority::Admob) return;
    if (IsInterstitialLoaded())
        ShowAdmobInterstitial();
    else
        RequestAdmobInterstitial();
}

void AdsManager_Admob::HandleOnInterstitalLoaded(const std::string& args) {
    engine().log().debug("Interstitial Loaded " + args);
}

void AdsManager_Admob::HandleOnInterstitialFailedToLoad(const std::string& error) {
    engine().log().debug("Interstitial Failed to load: " + error);
    // Counts 0, 1 and 2 pass, so the first three failures each request again and the fourth does
    // not. A successful load does not reset the count, so the limit covers the manager's whole
    // life rather than one series of failures.
    if (interRecheckCounter <= 2) {
        RequestAdmobInterstitial();
        ++interRecheckCounter;
    }
}

void AdsManager_Admob::HandleOnInterstitialClosed(const std::string&) {
    // Subscribers run to completion before the next request replaces the ad that has just closed.
    raise(false);
    engine().log().debug("Interstitial Closed event received.");
    RequestAdmobInterstitial();
}

// --- Rewarded ----------------------------------------------------------------------------------

void AdsManager_Admob::RequestAdmobRewardedVideo() {
    if (rewarded_loading_) return;
    // A rewarded ad still on screen stays until it closes; any other is replaced.
    if (admobRewardBasedVideo && admobRewardBasedVideo->is_showing())
        rewarded_on_screen_ = std::move(admobRewardBasedVideo);
    // The on-screen ad has to be moved out before this assignment, which destroys whatever the
    // member still holds.
    admobRewardBasedVideo = std::make_unique<ads::RewardedAd>(engine(), admobRewardedId);
    rewarded_loading_ = true;
    const ads::AdHandle h = admobRewardBasedVideo->handle();
    const std::string unit = admobRewardedId;
    auto post = poster();
    auto current = [h](AdsManager_Admob& m) {
        return m.admobRewardBasedVideo && m.admobRewardBasedVideo->handle() == h;
    };
    // The reward and close answers also accept the set-aside ad. Typically the reward arrives
    // first, its handler requests a replacement, and the ad still showing moves to
    // rewarded_on_screen_; its later close would fail the narrower test above, which knows only
    // the replacement.
    auto on_screen = [h](AdsManager_Admob& m) {
        return (m.admobRewardBasedVideo && m.admobRewardBasedVideo->handle() == h) ||
               (m.rewarded_on_screen_ && m.rewarded_on_screen_->handle() == h);
    };
    ads::AdEvents ev;
    ev.loaded = [post, current, unit] {
        post([current, unit](AdsManager_Admob& m) {
            if (!current(m)) return;
            m.rewarded_loading_ = false;
            m.HandleRewardedAdLoaded(unit);
        });
    };
    ev.failed_to_load = [post, current](ads::LoadError e) {
        post([current, e](AdsManager_Admob& m) {
            if (!current(m)) return;
            m.rewarded_loading_ = false;
            m.HandleAdmobRewardedFailedToLoad(e.message);
        });
    };
    ev.earned = [post, on_screen](ads::Reward r) {
        post([on_screen, r](AdsManager_Admob& m) {
            if (on_screen(m)) m.HandleAdmobEarnedReward(r.type);
        });
    };
    ev.closed = [post, on_screen, h, unit] {
        post([on_screen, h, unit](AdsManager_Admob& m) {
            if (!on_screen(m)) return;
            m.HandleAdmobRewardedAdClosed(unit);
            // Releases the set-aside ad only when it is the one that closed. An ad closed while
            // still in admobRewardBasedVideo stays there until the next request replaces it.
            if (m.rewarded_on_screen_ && m.rewarded_on_screen_->handle() == h)
                m.rewarded_on_screen_.reset();
        });
    };
    admobRewardBasedVideo->set_events(std::move(ev));
    admobRewardBasedVideo->load(make_request());
}

bool AdsManager_Admob::IsRewardedVideoLoaded() const {
    return admobRewardBasedVideo && admobRewardBasedVideo->is_loaded();
}

// A false answer has a side effect: it starts a load unless one is already running, so polling
// this also keeps a rewarded ad on the way.
bool AdsManager_Admob::IsRewardedVideoAvailable() {
    if (IsRewardedVideoLoaded()) return true;
    RequestAdmobRewardedVideo();
    return false;
}

void AdsManager_Admob::ShowRewardedVideo() {
    if (adPriority != AdPriority::Admob) return;
    if (IsRewardedVideoLoaded())
        admobRewardBasedVideo->show();
    else
        RequestAdmobRewardedVideo();
}

void AdsManager_Admob::HandleRewardedAdLoaded(const std::string& args) {
    engine().log().debug("HandleRewardedAdLoaded event received " + args);
}

void AdsManager_Admob::HandleAdmobRewardedFailedToLoad(const std::string& args) {
    // Rewarded loads have no retry counter. After a failure, the next load starts when
    // ShowRewardedVideo(), IsRewardedVideoAvailable() or a direct request asks for one.
    engine().log().debug("Rewarded Failed To Load " + args);
}

void AdsManager_Admob::HandleAdmobEarnedReward(const std::string& reward) {
    // Pays the subscribers first, then prepares the next ad. If a subscriber has already requested
    // one, the loading flag turns the second request into a no-op.
    raise(true);
    RequestAdmobRewardedVideo();
    engine().log().debug("HandleAdmobEarnedReward event rewarded " + reward);
}

void AdsManager_Admob::HandleAdmobRewardedAdClosed(const std::string& args) {
    engine().log().debug("HandleRewardedAdClosed event closed " + args);
}

// --- Banners -----------------------------------------------------------------------------------

void AdsManager_Admob::RequestAndShowAdmobBanner() {
    // Once the previous load has ended, calling again replaces the banner with a new one, so
    // changes to admobBannerId or bannerPosition take effect then.
    if (banner_loading_) return;
    admobBannerView = std::make_unique<ads::BannerView>(engine(), admobBannerId,
                                                        ads::AdSize::banner(), bannerPosition);
    banner_loading_ = true;
    const ads::AdHandle h = admobBannerView->handle();
    const std::string unit = admobBannerId;
    auto post = poster();
    ads::AdEvents ev;
    ev.loaded = [post, h, unit] {
        post([h, unit](AdsManager_Admob& m) {
            if (!m.admobBannerView || !(m.admobBannerView->handle() == h)) return;
            m.banner_loading_ = false;
            m.HandleOnAdmobBannerLoaded(unit);
        });
    };
    ev.failed_to_load = [post, h](ads::LoadError e) {
        post([h, e](AdsManager_Admob& m) {
            if (!m.admobBannerView || !(m.admobBannerView->handle() == h)) return;
            m.banner_loading_ = false;
            m.HandleOnAdmobBannerFailedToLoad(e.message);
        });
    };
    admobBannerView->set_events(std::move(ev));
    admobBannerView->load(make_request());
}

void AdsManager_Admob::RequestAndShowAdmobBigBanner() {
    // Has its own loading flag, so both banner kinds can load at the same time.
    if (big_banner_loading_) return;
    admobBannerViewBig = std::make_unique<ads::BannerView>(
        engine(), admobBannerMediumId, ads::AdSize::medium_rectangle(), BigBannerPosition, true);
    big_banner_loading_ = true;
    const ads::AdHandle h = admobBannerViewBig->handle();
    const std::string unit = admobBannerMediumId;
    auto post = poster();
    ads::AdEvents ev;
    ev.loaded = [post, h, unit] {
        post([h, unit](AdsManager_Admob& m) {
            if (!m.admobBannerViewBig || !(m.admobBannerViewBig->handle() == h)) return;
            m.big_banner_loading_ = false;
            m.HandleOnAdmobBannerLoaded(unit);
        });
    };
    ev.failed_to_load = [post, h](ads::LoadError e) {
        post([h, e](AdsManager_Admob& m) {
            if (!m.admobBannerViewBig || !(m.admobBannerViewBig->handle() == h)) return;
            m.big_banner_loading_ = false;
            // Both banner kinds share the failure handler: it re-requests the standard banner.
            m.HandleOnAdmobBannerFailedToLoad(e.message);
        });
    };
    admobBannerViewBig->set_events(std::move(ev));
    admobBannerViewBig->load(make_request());
}

void AdsManager_Admob::HideAdmobBanner() {
    // Hiding keeps the banner object; before the first request there is none and the call does
    // nothing.
    if (admobBannerView) admobBannerView->hide();
}

void AdsManager_Admob::HideAdmobBigBanner() {
    if (admobBannerViewBig) admobBannerViewBig->hide();
}

void AdsManager_Admob::HandleOnAdmobBannerLoaded(const std::string& args) {
    engine().log().debug("Banner Loaded: " + args);
}

void AdsManager_Admob::HandleOnAdmobBannerFailedToLoad(const std::string& error) {
    engine().log().debug("Banner Failed to load: " + error);
    // The count is shared by both banner kinds: two standard failures and one medium rectangle
    // failure use up all three retries. It rises even when the request returns early because a
    // standard banner is already loading.
    if (bannerRecheckCounter <= 2) {
        RequestAndShowAdmobBanner();
        ++bannerRecheckCounter;
    }
}

// --- App-open ----------------------------------------------------------------------------------

void AdsManager_Admob::LoadOpenAd() {
    if (app_open_loading_) return;
    app_open_loading_ = true;
    auto post = poster();
    ads::AppOpenAd::load(engine(), OpenAdVeltoID, ads::ScreenOrientation::LandscapeLeft,
                         make_request(),
                         [post](ads::AdHandle loaded, std::optional<ads::LoadError> error) {
                             post([loaded, error](AdsManager_Admob& m) {
                                 // Cleared before the error test, so that a failed load does not
                                 // block later ones. On failure any earlier ad stays in place;
                                 // only a successful load replaces it.
                                 m.app_open_loading_ = false;
                                 if (error) {
                                     m.engine().log().debug(
                                         "Failed to load the ad. (reason: " + error->message + ")");
                                     return;
                                 }
                                 m.ad = std::make_unique<ads::AppOpenAd>(m.engine(), loaded);
                             });
                         });
}

void AdsManager_Admob::ShowAdIfAvailable() {
    // Unlike the interstitial and rewarded show methods, this starts no load when there is no ad.
    if (ad) ad->show();
}

}  // namespace fb
