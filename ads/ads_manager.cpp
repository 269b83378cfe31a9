/*
 * Takes every ad format from a button press or start-up to the ads service and back, behind a
 * connectivity and memory check. A load builds a new ad object, gives its request a number and
 * hands the service callbacks that post their work back to the manager through a weak reference.
 * Interstitial and rewarded loads then run a sequence that waits behind the loading overlay, shows
 * the ad and takes the overlay down. After a newer request or a destroy, the number no longer
 * matches and the old answer is dropped. The overlay must be built before it can appear, which
 * start-up does last.
 */
#include "ads/ads_manager.h"

#include "ads/main_thread.h"
#include "ads/panel_triggers.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"
#include "state/saved_keys.h"

namespace fb {

// --- Tables ------------------------------------------------------------------------------------

std::optional<std::pair<ads::AdSize, ads::AdPosition>> banner_placement(std::string_view name) {
    using ads::AdPosition;
    using ads::AdSize;
    // The names repeat those in EnumNames<BannerPosition>. Start-up turns the configured
    // enumerator into text and looks it up here, so a name changed in one place only gives no
    // placement and no banner.
    struct Row {
        const char* name;
        AdSize size;
        AdPosition position;
    };
    // Static, so the sizes are built at the first call and reused afterwards.
    static const Row rows[] = {
        {"TopSmartBanner", AdSize::smart_banner(), AdPosition::Top},
        {"BottomSmartBanner", AdSize::smart_banner(), AdPosition::Bottom},
        {"TopCenter", AdSize::banner(), AdPosition::Top},
        {"TopRight", AdSize::banner(), AdPosition::TopRight},
        {"TopLeft", AdSize::banner(), AdPosition::TopLeft},
        {"BottomCenter", AdSize::banner(), AdPosition::Bottom},
        {"BottomRight", AdSize::banner(), AdPosition::BottomRight},
        {"BottomLeft", AdSize::banner(), AdPosition::BottomLeft},
        {"AdaptiveTop", AdSize::landscape_anchored_adaptive(AdSize::kFullWidth), AdPosition::Top},
        // The adaptive bottom banner sits at the bottom-left, not plain bottom.
        {"AdaptiveBottom", AdSize::landscape_anchored_adaptive(AdSize::kFullWidth),
         AdPosition::BottomLeft},
    };
    // The comparison is by content, exact and case-sensitive: "TopCenter" gives the plain banner
    // size at Top, while "topcenter" falls through to nullopt.
    for (const Row& r : rows)
        if (name == r.name) return std::make_pair(r.size, r.position);
    return std::nullopt;
}

ads::AdPosition medium_rectangle_position(ad_config::MediumAdsPosition corner) {
    switch (corner) {
        case ad_config::MediumAdsPosition::TopLeft:
            return ads::AdPosition::TopLeft;
        case ad_config::MediumAdsPosition::TopRight:
            return ads::AdPosition::TopRight;
        case ad_config::MediumAdsPosition::BottomLeft:
            return ads::AdPosition::BottomLeft;
        case ad_config::MediumAdsPosition::BottomRight:
            return ads::AdPosition::BottomRight;
    }
    // Reached when the enumeration holds a number outside its four names, which its fixed integer
    // type permits.
    return ads::AdPosition::Center;
}

std::string ad_config::banner_position_name(BannerPosition p) {
    const auto names = EnumNames<BannerPosition>::names();
    // The cast to an unsigned type lets one comparison reject both ends: -1 becomes a huge index
    // and 10 equals the size of the list, so both give "". The list must stay in the numeric order
    // of the enumerators.
    const auto i = static_cast<std::size_t>(p);
    return i < names.size() ? names[i] : "";
}

// --- Description -------------------------------------------------------------------------------

void AdsManager::describe(ClassBuilder<AdsManager>& c) {
    c.field("isTestAds", &AdsManager::isTestAds);
    c.field("LoadingBg", &AdsManager::LoadingBg);
    c.field("FadeINOUT", &AdsManager::FadeINOUT);
    c.field("OpenAdVeltoID", &AdsManager::OpenAdVeltoID);
    // Operations are registered under text names, and the delayed calls below pass "imgFadeOUT"
    // and "LoadMediumRectangle" as text too. The compiler does not check these strings, so a
    // renamed method needs them changed by hand.
    c.op("CreatLoading", &AdsManager::CreatLoading);
    c.op("imgFadeIN", &AdsManager::imgFadeIN);
    c.op("imgFadeOUT", &AdsManager::imgFadeOUT);
    c.op("RateUs", &AdsManager::RateUs);
    c.op("MoreGames", &AdsManager::MoreGames);
    c.op("PrivacyPolicy", &AdsManager::PrivacyPolicy);
    c.op("ExitGame", &AdsManager::ExitGame);
    c.op("ShowBannerads", &AdsManager::ShowBannerads);
    c.op("HideBannerAd", &AdsManager::HideBannerAd);
    c.op("DestroyBannerAd", &AdsManager::DestroyBannerAd);
    c.op("LoadMediumRectangle", &AdsManager::LoadMediumRectangle);
    c.op("ShowMediumRectangleads", &AdsManager::ShowMediumRectangleads);
    c.op("HideMediumRectangleAd", &AdsManager::HideMediumRectangleAd);
    c.op("DestroyMediumRectangleAd", &AdsManager::DestroyMediumRectangleAd);
    c.op("ShowInterstitialAd", &AdsManager::ShowInterstitialAd);
    c.op("DestroyInterstitialAd", &AdsManager::DestroyInterstitialAd);
    // The cast picks the overload without arguments; the name alone would be ambiguous.
    c.op("ShowAdmobRewardedAd",
         static_cast<void (AdsManager::*)()>(&AdsManager::ShowAdmobRewardedAd));
    c.op("LoadOpenAd", &AdsManager::LoadOpenAd);
    c.op("ShowAdIfAvailable", &AdsManager::ShowAdIfAvailable);
    c.op("RemoveAllAds", &AdsManager::RemoveAllAds);
}

// Registers the nested settings one by one under dotted names. Each lambda returns a reference, so
// assigning through the description writes into the manager's own record and not into a copy. The
// dotted text is separate from the member path and has to be kept in step with it.
void AdsManager::describe_records(ClassInfo& info) {
    using M = AdsManager;
    describe_record_field<M, bool>(
        info, "googleAdmob.AdmobBannerIds.IsShowBanner",
        [](M & m) -> auto& { return m.googleAdmob.AdmobBannerIds.IsShowBanner; });
    describe_record_field<M, BannerPosition>(
        info, "googleAdmob.AdmobBannerIds.BannerAdsPosition",
        [](M & m) -> auto& { return m.googleAdmob.AdmobBannerIds.BannerAdsPosition; });
    describe_record_field<M, std::string>(
        info, "googleAdmob.AdmobBannerIds.AdmobBannerID",
        [](M & m) -> auto& { return m.googleAdmob.AdmobBannerIds.AdmobBannerID; });
    describe_record_field<M, bool>(
        info, "googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds", [](M & m) -> auto& {
            return m.googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds;
        });
    describe_record_field<M, MediumAdsPosition>(
        info, "googleAdmob.AdmobMediumRectangleIds.MediumRectanglePosition", [](M & m) -> auto& {
            return m.googleAdmob.AdmobMediumRectangleIds.MediumRectanglePosition;
        });
    describe_record_field<M, std::string>(
        info, "googleAdmob.AdmobMediumRectangleIds.AdmobMediumRectangleID", [](M & m) -> auto& {
            return m.googleAdmob.AdmobMediumRectangleIds.AdmobMediumRectangleID;
        });
    describe_record_field<M, bool>(
        info, "googleAdmob.AdmobAppOpenIds.IsShowAppOpenAds",
        [](M & m) -> auto& { return m.googleAdmob.AdmobAppOpenIds.IsShowAppOpenAds; });
    describe_record_field<M, std::string>(
        info, "googleAdmob.AdmobAppOpenIds.AdmobAppOpenID",
        [](M & m) -> auto& { return m.googleAdmob.AdmobAppOpenIds.AdmobAppOpenID; });
    describe_record_field<M, std::string>(
        info, "googleAdmob.AdmobinterstitalIds.AdmobInterstitalID",
        [](M & m) -> auto& { return m.googleAdmob.AdmobinterstitalIds.AdmobInterstitalID; });
    describe_record_field<M, std::string>(
        info, "googleAdmob.AdmobRewardedIds.AdmobRewardedID",
        [](M & m) -> auto& { return m.googleAdmob.AdmobRewardedIds.AdmobRewardedID; });
    describe_record_field<M, std::string>(
        info, "Links.MoreGamesLink", [](M & m) -> auto& { return m.Links.MoreGamesLink; });
    describe_record_field<M, std::string>(
        info, "Links.RateUsLink", [](M & m) -> auto& { return m.Links.RateUsLink; });
    describe_record_field<M, std::string>(
        info, "Links.PrivacyLink", [](M & m) -> auto& { return m.Links.PrivacyLink; });
}

// --- Single instance and start-up --------------------------------------------------------------

void AdsManager::awake() {
    // The first manager to wake keeps the place. A later one destroys its own object and returns
    // before it registers, persists or publishes anything.
    if (AdsManager* registered = Instance.get(); registered && registered != this) {
        engine().destroy(game_object());
        return;
    }
    Instance = this;
    engine().dont_destroy_on_load(game_object());
    // Comes after registration, so a duplicate is never published as the source of app-open ads.
    menus::publish_app_open_ads(*this, *this);
}

void AdsManager::on_disable() {
    // A duplicate going away must not take the registered manager's place with it.
    if (Instance.same(this)) Instance.reset();
}

void AdsManager::start() {
    // A duplicate waiting for its destruction does nothing here, and the flag limits start-up to
    // one run for each manager.
    if (!Instance.same(this) || first_run_done_) return;
    first_run_done_ = true;
    // The app-open load does not need the service pointer fetched below, so it is requested first.
    // With the check failing, neither the ads nor the overlay are set up by this run.
    if (InternetStatus()) {
        LoadOpenAd();
        if (ads::AdsService* service = ads::AdsService::of(engine())) {
            auto post = poster();
            // The callback keeps only the poster, not this, because the answer may come after the
            // manager is gone. The adapter list is copied into the posted work and is used for
            // logging only.
            service->initialize([post](std::vector<ads::AdapterStatus> adapters) {
                post([adapters](AdsManager& m) {
                    for (const auto& a : adapters)
                        m.engine().log().debug("Adapter: " + a.name +
                                               (a.ready ? " is initialized." : " not ready."));
                });
            });
        }
        Initializing();
    }
    // Outside the connectivity branch, so the screen stays awake during offline play as well.
    engine().set_sleep_timeout(SleepTimeout::NeverSleep);
}

void AdsManager::Initializing() {
    if (!InternetStatus()) return;
    const auto& b = googleAdmob.AdmobBannerIds;
    // The position travels as text because ShowBannerads takes a name; a value outside the
    // enumeration becomes "" and is ignored there.
    if (b.IsShowBanner) ShowBannerads(ad_config::banner_position_name(b.BannerAdsPosition));
    ads::AdsService* service = ads::AdsService::of(engine());
    const Weak<AdsManager> self(this);
    if (googleAdmob.AdmobAppOpenIds.IsShowAppOpenAds && service)
        service->run_on_main_thread(self, "AdsManager: app-open start-up", [] {});
    if (googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds && service) {
        // The preload is queued on the main thread first and then delayed by 3, by operation name.
        // The weak reference is tested when the task runs, since the manager may have been
        // destroyed in the meantime.
        service->run_on_main_thread(self, "AdsManager: medium-rectangle preload", [self] {
            if (AdsManager* m = self.get()) m->invoke("LoadMediumRectangle", 3);
        });
    }
    // Builds the overlay hidden. Until this has run, ShowLoading finds no canvas and full-screen
    // requests go ahead without an overlay.
    CreatLoading();
}

std::function<void(std::function<void(AdsManager&)>)> AdsManager::poster() {
    // The returned function holds a plain engine pointer and a weak manager reference, so event
    // handlers can copy it and outlive both the ad object and the manager. The engine itself has
    // to outlive those handlers.
    Engine* e = &engine();
    Weak<AdsManager> self(this);
    return [e, self](std::function<void(AdsManager&)> work) {
        post_to_owner<AdsManager>(e, self, "AdsManager: an answer of the ads service",
                                  std::move(work));
    };
}

// Drops the banner, interstitial and medium rectangle with their pending answers. Rewarded and
// app-open ads are left alone, and the saved remove-ads flag is not written here.
void AdsManager::RemoveAllAds() {
    DestroyBannerAd();
    DestroyInterstitialAd();
    DestroyMediumRectangleAd();
}

// --- Gate and overlay --------------------------------------------------------------------------

bool AdsManager::InternetStatus() const {
    const DeviceFacts& d = engine().device();
    // A device with less than 1024 MB counts as offline even when connected: 1023 fails, 1024 goes
    // on to the reachability test. The link buttons use this check too, so they do nothing on such
    // a device.
    if (d.system_memory_mb < 1024) return false;
    return d.internet_reachable;
}

bool AdsManager::CheckAdsStatus() const {
    // Only the stored value 1 turns ads off. Banner, medium-rectangle and interstitial requests
    // ask this; rewarded and app-open requests do not.
    return engine().store().get_int(state::kRemoveAds) != 1;
}

ads::AdRequest AdsManager::make_request() const {
    ads::AdRequest r;
    const ads::AdsService* s = ads::AdsService::of(engine());
    // Personalisation needs an explicit yes from the service; with no service the request is
    // marked non-personalised.
    r.non_personalized = !(s && s->personalized_allowed());
    return r;
}

std::string AdsManager::unit_for(ads::Format format) const {
    switch (format) {
        case ads::Format::Banner:
            return isTestAds ? TestBannerID : googleAdmob.AdmobBannerIds.AdmobBannerID;
        case ads::Format::MediumRectangle:
            return isTestAds ? TestMediumRectangleID
                             : googleAdmob.AdmobMediumRectangleIds.AdmobMediumRectangleID;
        case ads::Format::Interstitial:
            return isTestAds ? TestInterstitalID
                             : googleAdmob.AdmobinterstitalIds.AdmobInterstitalID;
        case ads::Format::Rewarded:
            return isTestAds ? TestRewardedID : googleAdmob.AdmobRewardedIds.AdmobRewardedID;
        case ads::Format::AppOpen:
            // The app-open unit is the same in test and live mode, as isTestAds is not consulted
            // for it.
            return OpenAdVeltoID;
    }
    return {};
}

// Besides returning the position, this sets the two anchor members that CreatLoading reads
// afterwards. Anchors (0,0) and (1,1) tie the panel to opposite corners of its parent.
Vec3 AdsManager::SetPanelPosition() {
    LoadingPanelPosition = {0, 0, 0};
    Loadinganchor_Min = {0, 0};
    Loadinganchor_Mix = {1, 1};
    return LoadingPanelPosition;
}

void AdsManager::CreatLoading() {
    // The reference is weak, so repeated calls keep the existing overlay, and a new one is built
    // if the old object has gone.
    if (LoadingCanvas) return;
    GameObject& loading = engine().create_object("Loading");
    auto* canvas = loading.add_component<ui::Canvas>();
    auto* scaler = loading.add_component<ui::CanvasScaler>();
    scaler->referenceResolution = {static_cast<float>(engine().device().screen_width),
                                   static_cast<float>(engine().device().screen_height)};
    scaler->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
    scaler->matchWidthOrHeight = 1;
    canvas->renderMode = ui::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = 10;
    LoadingCanvas = &loading;

    GameObject& panel = loading.add_child(engine().make_detached("LoadingPanel"));
    auto* rect = panel.add_component<ui::RectTransform>();
    auto* picture = panel.add_component<ui::Image>();
    rect->sizeDelta = {700, 400};
    panel.transform().set_local_scale({1, 1, 1});
    // This call also fills the anchor members, so it stays ahead of the two anchor assignments
    // below.
    panel.transform().set_local_position(SetPanelPosition());
    rect->anchoredPosition = {0, 0};
    rect->anchorMin = Loadinganchor_Min;
    rect->anchorMax = Loadinganchor_Mix;
    picture->raycastTarget = false;
    if (!LoadingBg.empty())
        picture->sprite = LoadingBg;
    else
        picture->color = {0, 0, 0, 1};
    // This last write is the one that counts: the panel takes raycasts whichever background was
    // chosen.
    picture->raycastTarget = true;

    GameObject& headline = panel.add_child(engine().make_detached("HeadLineText"));
    auto* hrect = headline.add_component<ui::RectTransform>();
    auto* text = headline.add_component<ui::Text>();
    // Kept so that set_headline can change the message later without searching the object tree.
    LoadingText = text;
    hrect->anchorMin = {0.5f, 0.5f};
    hrect->anchorMax = {0.5f, 0.5f};
    hrect->sizeDelta = {600, 150};
    hrect->anchoredPosition = {0, 100};
    headline.transform().set_local_scale({1, 1, 1});
    // The first loaded font: the renderer's default face (the widget's own default).
    text->fontSize = 70;
    text->alignment = ui::TextAnchor::MiddleCenter;
    text->bestFit = true;
    text->bestFitMaxSize = 70;
    text->color = {1, 1, 1, 1};

    // The overlay is built once and then only switched on and off, so it starts hidden and is kept
    // across scene loads like the manager.
    loading.set_active(false);
    engine().dont_destroy_on_load(loading);
}

void AdsManager::ShowLoading(bool show) {
    GameObject* canvas = LoadingCanvas.get();
    if (!canvas) return;
    canvas->set_active(show);
    // The headline is reset on showing and on hiding, so a "not available" message left by one
    // request does not greet the next.
    set_headline(kLoadingHeadline);
}

void AdsManager::set_headline(const char* text) {
    if (ui::Text* t = LoadingText.get()) t->text = text;
}

bool AdsManager::overlay_built() const {
    return static_cast<bool>(LoadingCanvas);
}
bool AdsManager::overlay_shown() const {
    const GameObject* c = LoadingCanvas.get();
    return c && c->active_self();
}
std::string AdsManager::overlay_headline() const {
    const ui::Text* t = LoadingText.get();
    return t ? t->text : "";
}

// --- Links, fade and back key ------------------------------------------------------------------

void AdsManager::imgFadeIN() {
    FadeINOUT->set_active(true);
    // Only the switching on happens here; the delayed call by name switches the object off 0.2
    // later.
    invoke("imgFadeOUT", 0.2);
}

void AdsManager::imgFadeOUT() {
    FadeINOUT->set_active(false);
}

void AdsManager::RateUs() {
    if (InternetStatus()) engine().open_url(Links.RateUsLink);
}
void AdsManager::MoreGames() {
    if (InternetStatus()) engine().open_url(Links.MoreGamesLink);
}
void AdsManager::PrivacyPolicy() {
    if (InternetStatus()) engine().open_url(Links.PrivacyLink);
}
void AdsManager::ExitGame() {
    engine().quit();
}

void AdsManager::update() {
    // Only the registered manager answers the back key, so a duplicate about to be destroyed
    // cannot quit the game.
    if (!Instance.same(this) || !engine().input().key_down(Key::Back)) return;
    // The back key closes a full-screen ad instead of quitting under it; the consent form
    // waits for a choice.
    if (ads::AdsService* s = ads::AdsService::of(engine())) {
        if (s->close_full_screen()) return;
        if (s->consent_form_up()) return;
    }
    // Reached when there is no service, or when neither a full-screen ad nor the consent form took
    // the key press.
    engine().quit();
}

// --- Banner and medium rectangle ---------------------------------------------------------------

void AdsManager::ShowBannerads(std::string name) {
    if (!InternetStatus()) return;
    if (!CheckAdsStatus() || name.empty()) return;
    const auto placement = banner_placement(name);
    // An unknown name leaves the current banner and the remembered size and position untouched.
    // "AdaptiveBottom", for example, stores the full-width adaptive size with BottomLeft before
    // the request.
    if (!placement) return;
    BannerTempadSize = placement->first;
    BannerTemppos = placement->second;
    RequestBanner(BannerTempadSize, BannerTemppos);
}

void AdsManager::RequestBanner(ads::AdSize size, ads::AdPosition position) {
    if (!InternetStatus() || !CheckAdsStatus()) return;
    const std::string unit = unit_for(ads::Format::Banner);
    // The old view is released first. Assigning the new one directly would construct it while the
    // old banner still existed.
    bannerView.reset();
    bannerView = std::make_unique<ads::BannerView>(engine(), unit, size, position);
    // If request 1 is still pending when request 2 starts, the counter reads 2 and the late answer
    // to 1 fails the comparison in its handler.
    const std::uint64_t request = ++banner_request_;
    auto post = poster();
    ads::AdEvents events;
    events.loaded = [post, request] {
        post([request](AdsManager& m) {
            if (m.banner_request_ == request)
                m.engine().log().debug("Banner HandleAdLoaded event received AdMob");
        });
    };
    events.failed_to_load = [post, request](ads::LoadError) {
        post([request](AdsManager& m) {
            if (m.banner_request_ == request)
                m.engine().log().debug("Banner HandleAd Failed event received AdMob");
        });
    };
    // Handlers are attached before loading starts, so an early answer finds them in place.
    bannerView->set_events(std::move(events));
    bannerView->load(make_request());
}

void AdsManager::HideBannerAd() {
    // The view and its request number survive hiding, so a load in progress still counts as
    // current.
    if (bannerView) bannerView->hide();
}

void AdsManager::DestroyBannerAd() {
    if (!bannerView) return;
    bannerView.reset();
    // Moving the number on makes answers still queued for the destroyed banner stale, although no
    // new request follows.
    ++banner_request_;
}

void AdsManager::LoadMediumRectangle() {
    const auto& m = googleAdmob.AdmobMediumRectangleIds;
    // The format's own show flag is checked in addition to the two general gates, and the delayed
    // preload from start-up passes through here as well.
    if (!m.IsShowMediumRectangleAds || !InternetStatus() || !CheckAdsStatus()) return;
    MediumRectangleTempadSize = ads::AdSize::medium_rectangle();
    MediumRectangleTemppos = medium_rectangle_position(m.MediumRectanglePosition);
    RequestMediumRectangle(MediumRectangleTempadSize, MediumRectangleTemppos);
}

void AdsManager::RequestMediumRectangle(ads::AdSize size, ads::AdPosition position) {
    if (!googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds || !InternetStatus() ||
        !CheckAdsStatus())
        return;
    const std::string unit = unit_for(ads::Format::MediumRectangle);
    bannerViewMediumRectangle.reset();
    bannerViewMediumRectangle =
        std::make_unique<ads::BannerView>(engine(), unit, size, position, true);
    const std::uint64_t request = ++medium_request_;
    auto post = poster();
    ads::AdEvents events;
    events.loaded = [post, request] {
        post([request](AdsManager& m) {
            if (m.medium_request_ != request) return;
            m.engine().log().debug("MediumBanner:Loaded");
            // ShowMediumRectangleads needs this flag. It is set only by the answer to the current
            // request, so a replaced view cannot set it.
            m.IsLoadNormalMediumRectangle = true;
        });
    };
    bannerViewMediumRectangle->set_events(std::move(events));
    bannerViewMediumRectangle->load(make_request());
    // The load is a preload: the view is hidden at once and appears only through
    // ShowMediumRectangleads.
    bannerViewMediumRectangle->hide();
}

void AdsManager::ShowMediumRectangleads() {
    if (!googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds || !InternetStatus() ||
        !CheckAdsStatus())
        return;
    // Does nothing when the rectangle is already on screen, when no load has succeeded yet or when
    // there is no view.
    if (IsDisPlayMediumRectangle || !IsLoadNormalMediumRectangle || !bannerViewMediumRectangle)
        return;
    bannerViewMediumRectangle->show();
    IsDisPlayMediumRectangle = true;
}

void AdsManager::HideMediumRectangleAd() {
    if (bannerViewMediumRectangle) {
        bannerViewMediumRectangle->hide();
        IsDisPlayMediumRectangle = false;
    }
    // Hiding also requests a fresh rectangle for the next showing. This runs even if no view
    // existed, and LoadMediumRectangle applies the usual gates.
    LoadMediumRectangle();
}

void AdsManager::DestroyMediumRectangleAd() {
    if (!googleAdmob.AdmobMediumRectangleIds.IsShowMediumRectangleAds || !bannerViewMediumRectangle)
        return;
    bannerViewMediumRectangle.reset();
    // The view, the pending answers and both flags go together, so the next showing has to wait
    // for a new loaded answer.
    ++medium_request_;
    IsDisPlayMediumRectangle = false;
    IsLoadNormalMediumRectangle = false;
}

// --- Interstitial ------------------------------------------------------------------------------

void AdsManager::ShowInterstitialAd() {
    if (!CheckAdsStatus()) return;
    if (!InternetStatus()) return;
    LoadInterstitialAds();
    overlay_format_ = ads::Format::Interstitial;
    // Read after the load, because LoadInterstitialAds is what advances the counter. The overlay
    // is thereby tied to the new request before it is shown.
    overlay_request_ = interstitial_request_;
    ShowLoading(true);
}

void AdsManager::LoadInterstitialAds() {
    if (!InternetStatus() || !CheckAdsStatus()) return;
    const std::string unit = unit_for(ads::Format::Interstitial);
    interstitialAd.reset();
    interstitialAd = std::make_unique<ads::InterstitialAd>(engine(), unit);
    const std::uint64_t request = ++interstitial_request_;
    auto post = poster();
    ads::AdEvents events;
    events.loaded = [post, request] {
        post([request](AdsManager& m) {
            if (m.interstitial_request_ != request) return;
            m.engine().log().debug("Handle Interstitial Ad Loaded event received AdMob");
            // The sequence is started from a second posted step. A newer request can arrive
            // between the two steps, so the number is compared again there.
            post_to_owner<AdsManager>(
                &m.engine(), &m, "AdsManager: an answer of the ads service",
                [request](AdsManager& again) {
                    if (again.interstitial_request_ == request)
                        again.start_sequence(again.Show_InterstitialAd(true, request));
                });
        });
    };
    events.failed_to_load = [post, request](ads::LoadError) {
        post([request](AdsManager& m) {
            if (m.interstitial_request_ != request) return;
            m.engine().log().debug("Handle Interstitial Ad Loaded Failed received ");
            // A failure runs the same sequence with false, which puts up the "not available"
            // message instead of an ad.
            m.start_sequence(m.Show_InterstitialAd(false, request));
        });
    };
    events.closed = [post, request] {
        post([request](AdsManager& m) {
            if (m.interstitial_request_ != request) return;
            m.engine().log().debug("Handle Ad Closed event received ");
            // Format and number are both compared because each format counts for itself:
            // interstitial 3 and rewarded 3 can exist side by side.
            if (m.owns_overlay(ads::Format::Interstitial, request)) m.ShowLoading(false);
        });
    };
    interstitialAd->set_events(std::move(events));
    interstitialAd->load(make_request());
}

Sequence AdsManager::Show_InterstitialAd(bool Check, std::uint64_t request) {
    constexpr auto kFormat = ads::Format::Interstitial;
    // The flag alone is not enough; the ad must also still be loaded when the sequence runs,
    // otherwise the message branch is taken.
    if (Check && interstitialAd && interstitialAd->is_loaded()) {
        co_await wait_real_seconds(5);
        // A newer request has replaced this one's ad.
        if (interstitial_request_ != request) co_return;
        // Shown only if this request's ad is still loaded after the wait.
        if (interstitialAd && interstitialAd->is_loaded()) interstitialAd->show();
        // During the wait a rewarded request may have claimed the overlay. If interstitial 4 waits
        // and rewarded 2 starts, the owner becomes Rewarded with number 2, and this sequence
        // leaves the overlay up for it.
        if (owns_overlay(kFormat, request)) ShowLoading(false);
    } else {
        if (interstitial_request_ != request) co_return;
        if (owns_overlay(kFormat, request)) set_headline(kNoAdsHeadline);
        // Leaves the message readable for three seconds; ownership is tested again afterwards
        // because it can change during the wait.
        co_await wait_real_seconds(3);
        if (owns_overlay(kFormat, request)) ShowLoading(false);
    }
}

void AdsManager::DestroyInterstitialAd() {
    if (!interstitialAd) return;
    interstitialAd.reset();
    // A sequence waiting to show this ad finds a different number when it resumes and ends without
    // showing anything.
    ++interstitial_request_;
}

// --- Rewarded ----------------------------------------------------------------------------------

void AdsManager::ShowAdmobRewardedAd() {
    ShowRewardedAd* requester = ShowRewardedAd::instance.get();
    if (!InternetStatus()) return;
    // Clears the previous requester first. Without a registered reward component the ad is still
    // loaded and shown, but nobody is paid.
    reward_ = {};
    if (requester) {
        reward_.requester = requester;
        reward_.reward = requester->reward_type();
    }
    // The requester and reward name are stored before this call, which adds the request number to
    // the same record. The overlay owner is taken afterwards, when that number is known.
    LoadRewardedAd();
    overlay_format_ = ads::Format::Rewarded;
    overlay_request_ = rewarded_request_;
    ShowLoading(true);
}

void AdsManager::ShowAdmobRewardedAd(ShowRewardedAd& requester, std::string reward) {
    if (!InternetStatus()) return;
    reward_ = {};
    // Kept as a weak reference, so the requesting component may be destroyed while the ad loads or
    // plays.
    reward_.requester = &requester;
    reward_.reward = std::move(reward);
    LoadRewardedAd();
    overlay_format_ = ads::Format::Rewarded;
    overlay_request_ = rewarded_request_;
    ShowLoading(true);
}

void AdsManager::LoadRewardedAd() {
    if (!InternetStatus()) return;
    const std::string unit = unit_for(ads::Format::Rewarded);
    RewardedAd.reset();
    RewardedAd = std::make_unique<ads::RewardedAd>(engine(), unit);
    const std::uint64_t request = ++rewarded_request_;
    // Ties the stored reward to this request and marks it unpaid; the requester and reward name
    // set by the caller are kept.
    reward_.request = request;
    reward_.paid = false;
    auto post = poster();
    ads::AdEvents events;
    events.loaded = [post, request] {
        post([request](AdsManager& m) {
            if (m.rewarded_request_ != request) return;
            m.engine().log().debug("Handle Rewarded Ad Loaded event received AdMob");
            m.start_sequence(m.Show_RewardedAd(true, request));
        });
    };
    events.failed_to_load = [post, request](ads::LoadError) {
        post([request](AdsManager& m) {
            if (m.rewarded_request_ != request) return;
            m.engine().log().debug(" AdMob Handle Ad Failed event received");
            m.start_sequence(m.Show_RewardedAd(false, request));
        });
    };
    events.closed = [post, request] {
        post([request](AdsManager& m) {
            if (m.rewarded_request_ != request) return;
            // Closing runs the sequence as well; with no loaded ad left it takes the message
            // branch, which ends by hiding the overlay if this request still owns it.
            m.start_sequence(m.Show_RewardedAd(false, request));
            m.engine().log().debug("Handle Ad OnAdClosed event received");
        });
    };
    // The reward described by the service is ignored. What is paid is the name stored when the ad
    // was requested.
    events.earned = [post, request](ads::Reward) {
        post([request](AdsManager& m) {
            if (m.rewarded_request_ != request) return;
            m.start_sequence(m.Show_RewardedAd(false, request));
            m.GiveRewardedNoCallBack(request);
        });
    };
    RewardedAd->set_events(std::move(events));
    RewardedAd->load(make_request());
}

// The flag is unnamed because it has no effect: whether an ad is still loaded decides the branch,
// for success, failure, closing and earning alike.
Sequence AdsManager::Show_RewardedAd(bool, std::uint64_t request) {
    constexpr auto kFormat = ads::Format::Rewarded;
    if (RewardedAd && RewardedAd->is_loaded()) {
        co_await wait_real_seconds(2);
        // A newer request during the two seconds has replaced RewardedAd, so going on would show
        // that request's ad too early.
        if (rewarded_request_ != request) co_return;
        if (RewardedAd && RewardedAd->is_loaded()) RewardedAd->show();
        if (owns_overlay(kFormat, request)) ShowLoading(false);
    } else {
        // Also run after the earned and closed events: they never touch a newer request's
        // overlay.
        if (owns_overlay(kFormat, request)) set_headline(kNoAdsHeadline);
        co_await wait_real_seconds(2);
        if (owns_overlay(kFormat, request)) ShowLoading(false);
    }
}

void AdsManager::GiveRewardedNoCallBack(std::uint64_t request) {
    // Paid once, for the request that earned it, to the component that asked while it lives,
    // with the name that press asked for.
    if (reward_.request != request || reward_.paid) return;
    // Set before the call, so a second earned event for the same request returns above. Set
    // afterwards, it could mark a new request as paid if the component asked for another ad from
    // inside its reward handler. A requester that has gone leaves the reward marked paid with
    // nobody receiving it.
    reward_.paid = true;
    if (ShowRewardedAd* requester = reward_.requester.get())
        requester->GiveUserReWard(reward_.reward);
}

// --- App-open ----------------------------------------------------------------------------------

void AdsManager::LoadOpenAd() {
    auto post = poster();
    // App-open loads carry no request number: each successful answer replaces the ad held so far,
    // and a failed one is logged and leaves that ad in place. This method has no connectivity gate
    // of its own; start checks before calling it.
    ads::AppOpenAd::load(engine(), OpenAdVeltoID, ads::ScreenOrientation::LandscapeLeft,
                         make_request(),
                         [post](ads::AdHandle loaded, std::optional<ads::LoadError> error) {
                             post([loaded, error](AdsManager& m) {
                                 if (error) {
                                     m.engine().log().debug(
                                         "Failed to load the ad. (reason: " + error->message + ")");
                                     return;
                                 }
                                 m.ad = std::make_unique<ads::AppOpenAd>(m.engine(), loaded);
                             });
                         });
}

void AdsManager::ShowAdIfAvailable() {
    // Until a load has delivered its handle there is no ad object, and the call does nothing.
    if (ad) ad->show();
}

}  // namespace fb
