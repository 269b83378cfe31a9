/*
 * Plays the part of an ad network and a consent service inside the program. A request takes
 * mutex_, settles its outcome from the settings, writes a RequestRecord and schedules an answer on
 * worker_. The answer finds its ad again by handle, updates the state and runs the caller's
 * callback after releasing the lock. Public methods that change the picture call a _locked helper
 * first and refresh_display() after it, because the refresh takes the lock itself. The player's
 * consent choice is also kept on disk for later sessions.
 */
#include "platform/ads/ads_service.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/ads/ad_display.h"
#include "platform/core/engine.h"

namespace fb::ads {

namespace {
// Internal error has code 0, so a code of 0 does not mean success; success is an empty optional
// instead.
constexpr int kErrorInternal = 0, kErrorNetwork = 2, kErrorNoFill = 3;
}  // namespace

// --- Names -----------------------------------------------------------------------------------

const char* format_name(Format f) {
    switch (f) {
        case Format::Banner:
            return "banner";
        case Format::MediumRectangle:
            return "medium-rectangle";
        case Format::Interstitial:
            return "interstitial";
        case Format::Rewarded:
            return "rewarded";
        case Format::AppOpen:
            return "app-open";
    }
    // Reached only by a value outside the enum, such as a bad cast. The other name functions end
    // the same way.
    return "?";
}

const char* position_name(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top-left";
        case AdPosition::TopRight:
            return "top-right";
        case AdPosition::BottomLeft:
            return "bottom-left";
        case AdPosition::BottomRight:
            return "bottom-right";
        case AdPosition::Center:
            return "center";
    }
    return "?";
}

const char* consent_status_name(ConsentStatus s) {
    switch (s) {
        case ConsentStatus::Unknown:
            return "unknown";
        case ConsentStatus::NotRequired:
            return "not-required";
        case ConsentStatus::Required:
            return "required";
        case ConsentStatus::Obtained:
            return "obtained";
    }
    return "?";
}

const char* failure_name(Failure f) {
    switch (f) {
        case Failure::None:
            return "none";
        case Failure::Load:
            return "load";
        case Failure::Show:
            return "show";
        case Failure::Init:
            return "init";
        case Failure::DoubleReward:
            return "double-reward";
    }
    return "?";
}

const char* consent_failure_name(ConsentFailure f) {
    switch (f) {
        case ConsentFailure::None:
            return "none";
        case ConsentFailure::Update:
            return "update";
        case ConsentFailure::Load:
            return "load";
        case ConsentFailure::Show:
            return "show";
    }
    return "?";
}

const char* AdSize::kind_name() const {
    switch (kind) {
        case Kind::Banner:
            return "banner";
        case Kind::SmartBanner:
            return "smart-banner";
        case Kind::MediumRectangle:
            return "medium-rectangle";
        case Kind::AnchoredAdaptive:
            return "anchored-adaptive";
    }
    return "?";
}

// Turns the symbolic size into pixels. The width is handled first and alike for all kinds; only
// the smart and adaptive kinds derive their height from the screen.
void AdSize::resolve(int screen_w, int screen_h, int& w, int& h) const {
    w = width == kFullWidth ? screen_w : width;
    switch (kind) {
        case Kind::SmartBanner:
            // Three steps by screen height: 400 gives 32, 720 gives 50 and 1080 gives 90.
            h = screen_h <= 400 ? 32 : (screen_h <= 720 ? 50 : 90);
            break;
        case Kind::AnchoredAdaptive:
            // An eighth of the screen height, kept between 50 and 90: 320 gives 40 and is raised
            // to 50, 600 gives 75, and 1080 gives 135 and is cut to 90.
            h = std::clamp(screen_h / 8, 50, 90);
            break;
        default:
            h = height;
            break;
    }
}

// --- Sample units --------------------------------------------------------------------------

const std::string& sample_unit(Format f) {
    // Our own network's published sample units: prefix, 16-digit publisher, slash, 10 digits.
    static const std::string banner = "fb-app-pub-3940256099942544/6300978111";
    static const std::string interstitial = "fb-app-pub-3940256099942544/1033173712";
    static const std::string rewarded = "fb-app-pub-3940256099942544/5224354917";
    static const std::string app_open = "fb-app-pub-3940256099942544/3419835294";
    // The medium rectangle shares the banner's unit, which is why is_sample_unit() need not test
    // it separately. The strings are static, so the returned references stay valid.
    switch (f) {
        case Format::Banner:
        case Format::MediumRectangle:
            return banner;
        case Format::Interstitial:
            return interstitial;
        case Format::Rewarded:
            return rewarded;
        case Format::AppOpen:
            return app_open;
    }
    return banner;
}

const std::string& sample_app_id() {
    static const std::string id = "fb-app-pub-3940256099942544~3347511713";
    return id;
}

bool is_sample_unit(const std::string& unit) {
    for (Format f : {Format::Banner, Format::Interstitial, Format::Rewarded, Format::AppOpen})
        if (unit == sample_unit(f)) return true;
    return false;
}

// --- The service's records -------------------------------------------------------------------

struct AdsService::Ad {
    // A load moves an ad to Loading and its answer to Loaded or Failed. A view stays Loaded while
    // it is displayed; a full-screen ad goes on to Showing and then Used, and needs another load
    // before it can be shown again.
    enum class State { Created, Loading, Loaded, Failed, Showing, Used };
    // Raised each time the slot is reused, so handles to an earlier ad in the same slot stop
    // matching.
    std::uint32_t generation = 1;
    bool in_use = false;
    Format format = Format::Banner;
    std::string unit;
    AdSize size;
    AdPosition position = AdPosition::Top;
    AdEvents events;
    State state = State::Created;
    // Kept apart from state, so a view can be hidden or shown before its load is answered.
    bool hidden = false;
    std::uint64_t load_token = 0;  // a later load replaces an earlier one's answer
    // -1 until a catalogue number is given: to views when they load, to full-screen ads when they
    // are shown.
    int creative = -1;

    bool is_view() const { return format == Format::Banner || format == Format::MediumRectangle; }
    const char* state_name() const {
        switch (state) {
            case State::Created:
                return "created";
            case State::Loading:
                return "loading";
            case State::Loaded:
                return "loaded";
            case State::Failed:
                return "failed";
            case State::Showing:
                return "showing";
            case State::Used:
                return "used";
        }
        return "?";
    }
};

// Settings are read before the display is built, and the display gets a pointer back to this
// service for its per-frame clock.
AdsService::AdsService(Engine& engine) : engine_(engine), worker_(engine, "ads") {
    read_settings_file();
    consent_status_ = ConsentStatus::Unknown;
    display_ = std::make_unique<Display>(engine_, *this);
}

AdsService::~AdsService() {
    // Scheduled answers capture this, so the worker must stop before the members they use are
    // destroyed.
    worker_.stop();
}

AdsService& AdsService::install(Engine& engine) {
    return engine.service<AdsService>();
}

// Treats a stopped service like a missing one, so callers need a single null test both before
// installation and after shutdown.
AdsService* AdsService::of(const Engine& engine) {
    AdsService* s = engine.find_service<AdsService>();
    return s && !s->worker_.stopped() ? s : nullptr;
}

void AdsService::shutdown() {
    // Scene objects are gone by now; what is drawn is not touched again.
    display_->forget();
    worker_.stop();
}

// The consent service keeps the player's choice in <data>/ads-consent.json: {"consent": true}.
void AdsService::read_choice_file() {
    // Cleared first, so each way out below without a valid file leaves no stored choice.
    stored_choice_.reset();
    // An empty data directory means that nothing is kept on disk; write_choice_file() follows the
    // same rule.
    if (engine_.data_dir().empty()) return;
    const std::filesystem::path file = engine_.data_file(kChoiceFile);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad text gives a discarded value that is not an object, so it
    // ends in the error message below.
    const auto j = nlohmann::json::parse(text.str(), nullptr, false);
    // Accepts exactly the shape that write_choice_file() makes: {"consent": true} passes, while an
    // extra key or a value of 1 is rejected.
    if (j.is_object() && j.size() == 1 && j.contains("consent") && j["consent"].is_boolean()) {
        stored_choice_ = j["consent"].get<bool>();
        return;
    }
    engine_.log().error(file.string() +
                        ": expected {\"consent\": true or false}; the consent form asks again");
}

// Writes the whole text to a side file and then renames it over the real one. If the write fails,
// the earlier file is untouched and the choice still holds in memory.
void AdsService::write_choice_file(bool consent) {
    if (engine_.data_dir().empty()) return;
    const std::filesystem::path file = engine_.data_file(kChoiceFile);
    const std::filesystem::path part = file.string() + ".part";
    {
        // The inner block closes the stream before the rename, so the file is complete and no
        // longer open when it takes its final name.
        std::ofstream out(part, std::ios::trunc);
        out << nlohmann::json{{"consent", consent}}.dump() << '\n';
        if (!out.flush()) {
            engine_.log().error("cannot write " + part.string() +
                                "; the choice holds this session");
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);  // the old choice stays until the new one is whole
    if (ec) engine_.log().error("cannot write " + file.string() + ": " + ec.message());
}

void AdsService::read_settings_file() {
    // Comes first because the steps below may return early, and the choice must be read even when
    // there is no settings file.
    read_choice_file();
    settings_ = {};
    if (engine_.data_dir().empty()) return;
    const std::filesystem::path file = engine_.data_file("ads-service.json");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    try {
        // If parsing throws, the assignment does not happen and the defaults set above remain.
        settings_ = parse_settings(text.str(), file.string());
    } catch (const std::exception& e) {
        engine_.log().error(std::string(e.what()) + "; the ads service keeps its defaults");
    }
}

// Returns the service to its starting state and reads both files again. Ad slots are kept rather
// than erased, so their generations go on rising and old handles cannot match a new ad.
void AdsService::reset() {
    {
        // Answers already scheduled find no ad (every record goes) and raise nothing.
        std::lock_guard lock(mutex_);
        for (auto& ad : ads_) {
            ad->in_use = false;
            ad->events = {};
        }
        requests_.clear();
        request_serial_ = fill_decisions_ = creatives_shown_ = 0;
        full_screen_ = {};
        consent_status_ = ConsentStatus::Unknown;
        consent_given_ = false;
        forms_made_ = form_on_screen_ = 0;
        form_dismissed_ = {};
        read_settings_file();
    }
    // Done outside the block, because refresh_display() takes mutex_ itself.
    refresh_display();
}

ServiceSettings AdsService::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

// A status that is still Unknown stays so until a consent update is answered. Any other status,
// Obtained included, is replaced at once by the new setting.
void AdsService::set_settings(const ServiceSettings& s) {
    std::lock_guard lock(mutex_);
    settings_ = s;
    // The service answers the next consent question with what it has been told.
    if (consent_status_ != ConsentStatus::Unknown) consent_status_ = s.consent;
}

std::vector<RequestRecord> AdsService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Expects the caller to hold mutex_. Serials start at 1, and reset() starts them again.
void AdsService::record(RequestRecord r) {
    r.serial = ++request_serial_;
    r.time = engine_.real_time();
    requests_.push_back(std::move(r));
}

// Resolves a handle to its record, or null if it is blank, out of range, freed or from an earlier
// use of the slot. The caller must hold mutex_ for as long as it uses the pointer.
AdsService::Ad* AdsService::find(AdHandle h) {
    if (!h.valid() || h.index >= ads_.size()) return nullptr;
    Ad* ad = ads_[h.index].get();
    return ad->in_use && ad->generation == h.generation ? ad : nullptr;
}

const AdsService::Ad* AdsService::find(AdHandle h) const {
    // The cast only shares the code: the other find() changes nothing.
    return const_cast<AdsService*>(this)->find(h);
}

// Callers schedule while holding mutex_, and several answers take mutex_ themselves, so even an
// answer with no delay goes through the worker instead of being called here.
void AdsService::answer_after(double delay, std::function<void()> raise) {
    worker_.schedule(delay, std::move(raise));
}

std::size_t AdsService::pending_answers() const {
    return worker_.pending();
}

bool AdsService::decide_fill(const std::string& unit) {
    // Sample units always fill and do not count as a decision, so they leave the spread for other
    // units undisturbed.
    if (is_sample_unit(unit)) return true;
    // Spread fills evenly: the n-th decision fills when it passes a whole step of the rate.
    const double rate = std::clamp(settings_.fill, 0.0, 1.0);
    const auto n = static_cast<double>(fill_decisions_++);
    // At a rate of 0.25 the products for n = 0 to 3 end at 0.25, 0.5, 0.75 and 1, so only the
    // fourth request fills. The small addition absorbs rounding: 100 * 0.29 comes out just below
    // 29 and would otherwise miss its step.
    return std::floor((n + 1) * rate + 1e-9) > std::floor(n * rate + 1e-9);
}

// --- Ads -------------------------------------------------------------------------------------

void AdsService::initialize(std::function<void(std::vector<AdapterStatus>)> done) {
    std::lock_guard lock(mutex_);
    RequestRecord r;
    r.kind = "init";
    // Settled when asked, so a settings change during the delay does not alter this answer. A
    // failure is still answered, with both adapters reported as not ready.
    const bool ready = settings_.failure != Failure::Init;
    r.outcome = ready ? "ready" : "adapters not ready";
    record(std::move(r));
    answer_after(settings_.latency, [done = std::move(done), ready] {
        if (done) done({{"LocalNetwork", ready}, {"CatalogueMediation", ready}});
    });
}

AdHandle AdsService::create(Format format, const std::string& unit, AdSize size,
                            AdPosition position) {
    std::lock_guard lock(mutex_);
    // Takes the first free slot and grows the list only when there is none. Records are held by
    // pointer, so growth does not move the existing ones.
    std::uint32_t index = 0;
    while (index < ads_.size() && ads_[index]->in_use) ++index;
    if (index == ads_.size()) ads_.push_back(std::make_unique<Ad>());
    Ad& ad = *ads_[index];
    // Saved before the record is wiped, since a fresh Ad starts again at 1. The first handle of a
    // new slot therefore has generation 2, and 0 stays free to mean blank.
    const std::uint32_t generation = ad.generation + 1;
    ad = Ad{};
    ad.generation = generation;
    ad.in_use = true;
    ad.format = format;
    ad.unit = unit;
    ad.size = size;
    ad.position = position;
    return {index, generation};
}

void AdsService::subscribe(AdHandle h, AdEvents events) {
    std::lock_guard lock(mutex_);
    if (Ad* ad = find(h)) ad->events = std::move(events);
}

// Decides and records the outcome at once but reports it after the latency. An unknown handle is
// ignored without a record.
void AdsService::load(AdHandle h, const AdRequest& request) {
    std::lock_guard lock(mutex_);
    Ad* ad = find(h);
    if (!ad) return;
    RequestRecord r;
    r.kind = "load";
    r.format = format_name(ad->format);
    r.unit = ad->unit;
    if (ad->is_view()) {
        int w = 0, hgt = 0;
        ad->size.resolve(engine_.device().screen_width, engine_.device().screen_height, w, hgt);
        r.size = std::to_string(w) + "x" + std::to_string(hgt) + " " + ad->size.kind_name();
        r.position = position_name(ad->position);
    }
    r.non_personalized = request.non_personalized;
    // The first cause that applies wins: network, forced failure, then fill. decide_fill() comes
    // last, so requests that fail for another reason do not use up a step of the fill rate.
    std::optional<LoadError> error;
    if (!engine_.device().internet_reachable)
        error = LoadError{kErrorNetwork, "Network error."};
    else if (settings_.failure == Failure::Load)
        error = LoadError{kErrorInternal, "Internal error."};
    else if (!decide_fill(ad->unit))
        error = LoadError{kErrorNoFill, "No fill."};
    r.outcome =
        error ? (error->code == kErrorNoFill ? "no fill" : "failed: " + error->message) : "filled";
    record(std::move(r));
    ad->state = Ad::State::Loading;
    // Loading twice gives tokens 1 and 2; the first answer then finds 2 on the record and gives
    // up, so the caller hears one answer, for the later load.
    const std::uint64_t token = ++ad->load_token;
    // Captures the handle and not the pointer, because the slot may be freed or reused before the
    // answer runs.
    answer_after(settings_.latency, [this, h, token, error] {
        std::function<void()> loaded;
        std::function<void(LoadError)> failed;
        {
            std::lock_guard inner(mutex_);
            Ad* a = find(h);
            if (!a || a->load_token != token || a->state != Ad::State::Loading) return;
            a->state = error ? Ad::State::Failed : Ad::State::Loaded;
            // Views take their creative number here, since they can appear as soon as they are
            // loaded; full-screen ads wait until show_locked().
            if (!error && a->is_view()) a->creative = static_cast<int>(creatives_shown_++);
            // The callbacks are copied under the lock and run after it is released, so a handler
            // may call the service again.
            loaded = a->events.loaded;
            failed = a->events.failed_to_load;
        }
        if (error) {
            if (failed) failed(*error);
        } else if (loaded) {
            loaded();
        }
    });
}

void AdsService::load_app_open(const std::string& unit, ScreenOrientation orientation,
                               const AdRequest& request,
                               std::function<void(AdHandle, std::optional<LoadError>)> done) {
    // create() takes mutex_ itself, so it has to finish before the lock below is taken.
    const AdHandle h = create(Format::AppOpen, unit);
    std::lock_guard lock(mutex_);
    Ad* ad = find(h);
    RequestRecord r;
    r.kind = "load";
    r.format = format_name(Format::AppOpen);
    r.unit = unit;
    r.position = orientation == ScreenOrientation::Portrait ? "portrait" : "landscape";
    r.non_personalized = request.non_personalized;
    std::optional<LoadError> error;
    // The order of causes is the same as in load(), with the fill decision last for the same
    // reason.
    if (!engine_.device().internet_reachable)
        error = LoadError{kErrorNetwork, "Network error."};
    else if (settings_.failure == Failure::Load)
        error = LoadError{kErrorInternal, "Internal error."};
    else if (!decide_fill(unit))
        error = LoadError{kErrorNoFill, "No fill."};
    r.outcome =
        error ? (error->code == kErrorNoFill ? "no fill" : "failed: " + error->message) : "filled";
    record(std::move(r));
    ad->state = Ad::State::Loading;
    // No token is needed here: the caller gets the handle from done, so it has none with which to
    // start a second load earlier.
    answer_after(settings_.latency, [this, h, error, done = std::move(done)] {
        {
            std::lock_guard inner(mutex_);
            Ad* a = find(h);
            // If the record went away during the wait, as after reset(), done is not called at
            // all.
            if (!a) return;
            a->state = error ? Ad::State::Failed : Ad::State::Loaded;
        }
        if (!done) return;
        if (error)
            done(AdHandle{}, error);
        else
            done(h, std::nullopt);
    });
}

// For a view this stays true while it is displayed or hidden; for a full-screen ad it turns false
// as soon as it is shown.
bool AdsService::is_loaded(AdHandle h) const {
    std::lock_guard lock(mutex_);
    const Ad* ad = find(h);
    return ad && ad->state == Ad::State::Loaded;
}

bool AdsService::is_showing(AdHandle h) const {
    std::lock_guard lock(mutex_);
    // A blank handle equals a blank full_screen_, so validity is tested first. Views always give
    // false, as full_screen_ is set only for the other formats.
    return h.valid() && full_screen_ == h && find(h) != nullptr;
}

bool AdsService::alive(AdHandle h) const {
    std::lock_guard lock(mutex_);
    return find(h) != nullptr;
}

void AdsService::show(AdHandle h) {
    // The helper's lock is released on return, which the refresh below needs.
    show_locked(h);
    refresh_display();
}

void AdsService::show_locked(AdHandle h) {
    std::lock_guard lock(mutex_);
    Ad* ad = find(h);
    if (!ad) return;
    // For a view, showing just clears the hidden mark and adds no record; it appears once its
    // state is Loaded.
    if (ad->is_view()) {
        ad->hidden = false;
        return;
    }
    RequestRecord r;
    r.kind = "show";
    r.format = format_name(ad->format);
    r.unit = ad->unit;
    // Stays empty if the ad may be shown. Otherwise the first reason found is kept, and the
    // refusal goes to failed_to_show through the worker like any other answer.
    std::string refusal;
    if (settings_.failure == Failure::Show)
        refusal = "Internal error.";
    else if (find(full_screen_))
        refusal = "An ad is already showing.";
    else if (ad->state != Ad::State::Loaded)
        refusal = "The ad is not ready.";
    r.outcome = refusal.empty() ? "shown" : "refused: " + refusal;
    record(std::move(r));
    if (!refusal.empty()) {
        auto failed = ad->events.failed_to_show;
        answer_after(0, [failed, refusal] {
            if (failed) failed(refusal);
        });
        return;
    }
    // A full-screen ad is used once: from here on it no longer reports itself loaded.
    ad->state = Ad::State::Showing;
    // Shares its counter with the views, so successive ads of all formats step through the
    // catalogue together.
    ad->creative = static_cast<int>(creatives_shown_++);
    full_screen_ = h;
    // The countdown is worked out from this moment, while the reward is scheduled separately
    // below; both use kRewardedWatchSeconds and so end together.
    full_screen_since_ = engine_.real_time();
    auto opened = ad->events.opened;
    answer_after(0, [opened] {
        if (opened) opened();
    });
    if (ad->format == Format::Rewarded) {
        // Read at show time, so changing the setting during the ad does not affect this reward.
        const bool twice = settings_.failure == Failure::DoubleReward;
        answer_after(kRewardedWatchSeconds, [this, h, twice] {
            std::function<void(Reward)> earned;
            {
                std::lock_guard inner(mutex_);
                Ad* a = find(h);
                // Closed early, destroyed or replaced: nothing is earned.
                if (!a || a->state != Ad::State::Showing || !(full_screen_ == h)) return;
                // Copied under the lock and called after it. An ad without an earned handler
                // simply gives no reward.
                earned = a->events.earned;
            }
            if (!earned) return;
            earned(Reward{"coins", 1});
            if (twice) earned(Reward{"coins", 1});
        });
    }
}

void AdsService::hide(AdHandle h) {
    hide_locked(h);
    refresh_display();
}

// Full-screen ads are left alone; they go away through close_full_screen() or destroy().
void AdsService::hide_locked(AdHandle h) {
    std::lock_guard lock(mutex_);
    if (Ad* ad = find(h); ad && ad->is_view()) ad->hidden = true;
}

void AdsService::destroy(AdHandle h) {
    destroy_locked(h);
    refresh_display();
}

void AdsService::destroy_locked(AdHandle h) {
    std::lock_guard lock(mutex_);
    Ad* ad = find(h);
    if (!ad) return;
    // Clears the full-screen place before the record is freed, so another ad can be shown straight
    // away.
    if (full_screen_ == h) full_screen_ = {};
    ad->in_use = false;
    // Drops the callbacks and whatever they captured now, not when the slot is next reused.
    ad->events = {};
}

bool AdsService::close_full_screen() {
    const bool done = close_full_screen_locked();
    refresh_display();
    return done;
}

// Returns false if nothing is up. Leaving the Showing state also cancels a pending reward, because
// that answer tests the state before it pays out.
bool AdsService::close_full_screen_locked() {
    std::lock_guard lock(mutex_);
    Ad* ad = find(full_screen_);
    if (!ad) return false;
    ad->state = Ad::State::Used;
    full_screen_ = {};
    auto closed = ad->events.closed;
    answer_after(0, [closed] {
        if (closed) closed();
    });
    return true;
}

double AdsService::watch_seconds_left() const {
    std::lock_guard lock(mutex_);
    const Ad* ad = find(full_screen_);
    if (!ad || ad->format != Format::Rewarded) return 0;
    // Held at zero, since the ad may stay open after the watch time has passed.
    return std::max(0.0, full_screen_since_ + kRewardedWatchSeconds - engine_.real_time());
}

std::string AdsService::full_screen_format() const {
    std::lock_guard lock(mutex_);
    const Ad* ad = find(full_screen_);
    return ad ? format_name(ad->format) : "";
}

// Copies out a description of the ads in use, with pixel sizes and places worked out for the
// current screen, so the caller needs no lock to read it.
std::vector<ViewInfo> AdsService::views() const {
    std::lock_guard lock(mutex_);
    std::vector<ViewInfo> out;
    for (std::uint32_t i = 0; i < ads_.size(); ++i) {
        const Ad& ad = *ads_[i];
        if (!ad.in_use) continue;
        ViewInfo v;
        v.handle = {i, ad.generation};
        v.format = ad.format;
        v.unit = ad.unit;
        // For a view, hidden takes the place of the load state, so a hidden view still loading
        // also reads "hidden".
        v.state = ad.is_view() && ad.hidden ? "hidden" : ad.state_name();
        if (ad.is_view()) {
            v.visible = ad.state == Ad::State::Loaded && !ad.hidden;
            int w = 0, h = 0;
            ad.size.resolve(engine_.device().screen_width, engine_.device().screen_height, w, h);
            v.size = std::to_string(w) + "x" + std::to_string(h) + " " + ad.size.kind_name();
            v.position = position_name(ad.position);
            // Uses the same anchors as the drawing code, so the reported rectangle matches the
            // view on screen.
            place_view(ad.position, w, h, engine_.device().screen_width,
                       engine_.device().screen_height, v.x, v.y);
            v.w = w;
            v.h = h;
        } else {
            v.visible = full_screen_ == v.handle;
        }
        // An ad that has not yet been given a picture has -1 here, and its name is left empty.
        if (ad.creative >= 0) v.creative = creative_name(ad.creative);
        out.push_back(std::move(v));
    }
    return out;
}

// --- Consent ---------------------------------------------------------------------------------

void AdsService::request_consent_info_update(const ConsentRequestParameters& params,
                                             std::function<void(std::optional<FormError>)> done) {
    std::lock_guard lock(mutex_);
    RequestRecord r;
    r.kind = "consent-update";
    // The unit field is reused for the request's parameters; of the test devices only the number
    // is recorded.
    r.unit = std::string("geography ") + std::to_string(static_cast<int>(params.debug.geography)) +
             ", test devices " + std::to_string(params.debug.test_device_hashed_ids.size()) +
             (params.tag_for_under_age_of_consent ? ", under age" : "");
    const bool fails = settings_.consent_failure == ConsentFailure::Update;
    r.outcome = fails ? "failed" : "sent";
    record(std::move(r));
    answer_after(settings_.latency, [this, fails, done = std::move(done)] {
        {
            std::lock_guard inner(mutex_);
            // A failed update leaves the status as it was, and a choice already obtained is not
            // overwritten by a later update.
            if (!fails && consent_status_ != ConsentStatus::Obtained) {
                // Unlike the failure, which was fixed when the request was made, this setting is
                // read when the answer runs.
                consent_status_ = settings_.consent;
                // Where consent is asked for, a choice made in an earlier session still holds.
                if (consent_status_ == ConsentStatus::Required && stored_choice_) {
                    consent_status_ = ConsentStatus::Obtained;
                    // Obtained says only that the player has chosen; whether the answer was yes is
                    // kept here, and personalized_allowed() needs both.
                    consent_given_ = *stored_choice_;
                }
            }
        }
        if (!done) return;
        if (fails)
            done(FormError{1, "Consent information update failed: the service is unreachable."});
        else
            done(std::nullopt);
    });
}

bool AdsService::is_consent_form_available() const {
    std::lock_guard lock(mutex_);
    return settings_.form_available;
}

ConsentStatus AdsService::consent_status() const {
    std::lock_guard lock(mutex_);
    return consent_status_;
}

// Unknown and Required both give false, so personalised ads stay off until consent is settled.
bool AdsService::personalized_allowed() const {
    std::lock_guard lock(mutex_);
    return consent_status_ == ConsentStatus::NotRequired ||
           (consent_status_ == ConsentStatus::Obtained && consent_given_);
}

void AdsService::load_consent_form(std::function<void(int, std::optional<FormError>)> done) {
    std::lock_guard lock(mutex_);
    RequestRecord r;
    r.kind = "form-load";
    std::optional<FormError> error;
    if (settings_.consent_failure == ConsentFailure::Load)
        error = FormError{2, "Consent form load failed."};
    else if (!settings_.form_available)
        error = FormError{3, "No consent form is available."};
    // Forms are numbered from 1, which leaves 0 to mean no form, both in this answer and in
    // form_on_screen_.
    const int form = error ? 0 : ++forms_made_;
    r.outcome = error ? "failed" : "form " + std::to_string(form);
    record(std::move(r));
    answer_after(settings_.latency, [form, error, done = std::move(done)] {
        if (done) done(form, error);
    });
}

void AdsService::show_consent_form(int form,
                                   std::function<void(std::optional<FormError>)> dismissed) {
    show_consent_form_locked(form, std::move(dismissed));
    refresh_display();
}

// Puts a form up if its number was handed out by load_consent_form() and no other is on screen. An
// error is answered at once through the worker; on success the callback waits for the player's
// choice.
void AdsService::show_consent_form_locked(int form,
                                          std::function<void(std::optional<FormError>)> dismissed) {
    std::lock_guard lock(mutex_);
    RequestRecord r;
    r.kind = "form-show";
    std::optional<FormError> error;
    if (settings_.consent_failure == ConsentFailure::Show)
        error = FormError{4, "Consent form could not be shown."};
    else if (form <= 0 || form > forms_made_)
        error = FormError{5, "No such consent form."};
    else if (form_on_screen_ != 0)
        error = FormError{6, "A consent form is already on screen."};
    r.outcome = error ? "failed" : "shown";
    record(std::move(r));
    if (error) {
        answer_after(0, [error, dismissed = std::move(dismissed)] {
            if (dismissed) dismissed(error);
        });
        return;
    }
    form_on_screen_ = form;
    // Kept until choose_consent_locked() calls it, which is how the caller learns that the form
    // has gone.
    form_dismissed_ = std::move(dismissed);
}

bool AdsService::choose_consent(bool consent) {
    const bool done = choose_consent_locked(consent);
    refresh_display();
    return done;
}

bool AdsService::choose_consent_locked(bool consent) {
    std::lock_guard lock(mutex_);
    // Without a form on screen a choice has no meaning, so a second press on a button changes
    // nothing.
    if (form_on_screen_ == 0) return false;
    consent_status_ = ConsentStatus::Obtained;
    consent_given_ = consent;
    form_on_screen_ = 0;
    // Kept in memory as well as written, so a later update in this session finds it even if the
    // file could not be saved.
    stored_choice_ = consent;
    write_choice_file(consent);
    RequestRecord r;
    r.kind = "form-choice";
    r.outcome = consent ? "consent" : "no consent";
    record(std::move(r));
    answer_after(0, [done = std::move(form_dismissed_)] {
        if (done) done(std::nullopt);
    });
    // A std::function that has been moved from is in an unspecified state, so it is emptied
    // explicitly.
    form_dismissed_ = {};
    return true;
}

bool AdsService::consent_form_up() const {
    std::lock_guard lock(mutex_);
    return form_on_screen_ != 0;
}

// --- Driving ---------------------------------------------------------------------------------

void AdsService::frame() {
    refresh_display();
}

// Copies what should be visible into a DisplayState under the lock and draws it after the lock is
// released, so the widgets are not touched while answers wait for mutex_.
void AdsService::refresh_display() {
    DisplayState s;
    {
        std::lock_guard lock(mutex_);
        // There is one place for each view format, so with two loaded banners the one in the later
        // slot replaces the other.
        for (const auto& p : ads_) {
            const Ad& ad = *p;
            if (!ad.in_use || !ad.is_view() || ad.state != Ad::State::Loaded || ad.hidden) continue;
            ShownView v{ad.size, ad.position, ad.creative};
            if (ad.format == Format::Banner)
                s.banner = v;
            else
                s.medium_rectangle = v;
        }
        // A handle to a destroyed ad finds nothing, which leaves the full-screen canvas off.
        if (const Ad* fs = find(full_screen_)) {
            s.full_screen = true;
            s.full_screen_format = fs->format;
            s.full_screen_creative = fs->creative;
            s.watch_left = fs->format == Format::Rewarded
                               ? std::max(0.0, full_screen_since_ + kRewardedWatchSeconds -
                                                   engine_.real_time())
                               : 0.0;
        }
        s.consent_form = form_on_screen_ != 0;
    }
    display_->show(s);
}

}  // namespace fb::ads
