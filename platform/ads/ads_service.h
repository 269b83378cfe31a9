// The local ads service: what the game's ad code reaches instead of an outside ads network.
// It initialises its adapters, makes banner views and full-screen ads, fills or fails their
// loads after a latency on the engine's clock, draws filled ads from a small catalogue of our
// own on canvases above the game, and runs the consent service with its form. Answers are
// raised on the service's worker thread (never inside the caller), once the engine's real time
// reaches their due time: the game's handlers only post to the main thread. One per engine, an
// engine service made by AdsService::install (the app, tests) and reached with AdsService::of;
// the engine shuts it down and joins its worker when it ends.
//
// Sections: settings and records, the ad surface (create/load/show/hide/destroy), full-screen
// control (close, back key), consent, per-frame drawing, inspection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_types.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/service_worker.h"

namespace fb {
class Engine;
class GameObject;
}  // namespace fb

namespace fb::ads {

class Display;

/// What the service does on purpose wrong, for trying the game's failure paths.
/// DoubleReward: the network reports a watched reward twice.
enum class Failure { None, Load, Show, Init, DoubleReward };
/// Which consent step fails.
enum class ConsentFailure { None, Update, Load, Show };
const char* failure_name(Failure f);
const char* consent_failure_name(ConsentFailure f);

/// Behaviour of the service: from <data>/ads-service.json and the console.
struct ServiceSettings {
    double fill = 1.0;     ///< share of loads of non-sample units that fill, 0..1
    double latency = 0.5;  ///< seconds of real time before a load or consent answer
    Failure failure = Failure::None;
    ConsentStatus consent = ConsentStatus::NotRequired;
    bool form_available = true;
    ConsentFailure consent_failure = ConsentFailure::None;
};

/// Reads a settings file's text; `file` names it in errors. Fields left out keep defaults.
/// Throws std::runtime_error naming the file and the field that is wrong.
ServiceSettings parse_settings(const std::string& json_text, const std::string& file);

/// Seconds a rewarded ad must be watched before its reward is earned.
inline constexpr double kRewardedWatchSeconds = 5.0;

/// The service's own published sample units: 38 characters, and they always fill.
const std::string& sample_unit(Format f);
const std::string& sample_app_id();
bool is_sample_unit(const std::string& unit);

/// One request the service received (loads, shows and consent calls), in order.
struct RequestRecord {
    std::uint64_t serial = 0;
    std::string kind;  ///< "load", "show", "consent-update", "form-load", "form-show", "init"
    std::string format;
    std::string unit;
    std::string size;      ///< "320x50 Banner", or "" for full-screen formats
    std::string position;  ///< "" for full-screen formats
    bool non_personalized = false;
    std::string outcome;  ///< "filled", "no fill", "failed: ...", "shown", "refused: ..."
    double time = 0;      ///< engine real time of the request
};

/// An ad object the game holds, as the console shows it.
struct ViewInfo {
    AdHandle handle;
    Format format;
    std::string unit;
    std::string state;  ///< "loading", "loaded", "failed", "showing", "used", "hidden"
    bool visible = false;
    std::string size, position;
    int x = 0, y = 0, w = 0, h = 0;  ///< on-screen rectangle (pixels, top-left origin)
    std::string creative;            ///< catalogue entry drawn, or ""
};

/// Callbacks of one ad. They run on the service's side; each may be empty.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(LoadError)> failed_to_load;
    std::function<void()> opened;
    std::function<void(std::string)> failed_to_show;
    std::function<void()> closed;
    std::function<void(Reward)> earned;
};

class AdsService : public EngineService {
  public:
    /// Reads ads-service.json of the engine's data folder when it exists (a bad file is logged,
    /// the defaults kept). Made by Engine::service; use install().
    explicit AdsService(Engine& engine);
    ~AdsService() override;
    AdsService(const AdsService&) = delete;
    AdsService& operator=(const AdsService&) = delete;

    /// The engine's ads service, made on first call (main thread).
    static AdsService& install(Engine& engine);
    /// The engine's ads service, or nullptr when none was installed or the engine is ending.
    static AdsService* of(const Engine& engine);
    /// Forgets every ad, request, answer and setting, and rereads the settings file: a fresh
    /// service (tests, and a new session in the same process).
    void reset();
    void shutdown() override;

    // --- Settings and records ---------------------------------------------------------------
    ServiceSettings settings() const;
    void set_settings(const ServiceSettings& s);
    std::vector<RequestRecord> requests() const;
    std::vector<ViewInfo> views() const;
    /// The full-screen ad on screen ("interstitial", "rewarded", "app-open"), or "".
    std::string full_screen_format() const;
    bool consent_form_up() const;

    /// The main-thread executor of the ads service: `work` runs on the main thread at the start
    /// of a later frame, while `owner` lives (else it is dropped with one log line naming
    /// `what`). Safe from any thread.
    template <class T>
    void run_on_main_thread(const Weak<T>& owner, std::string what, std::function<void()> work) {
        worker_.post(owner, std::move(what), std::move(work));
    }

    // --- Ads (main thread) -------------------------------------------------------------------
    /// Starts the adapters; `done` gets their states later.
    void initialize(std::function<void(std::vector<AdapterStatus>)> done);
    AdHandle create(Format format, const std::string& unit, AdSize size = AdSize::banner(),
                    AdPosition position = AdPosition::Top);
    /// Replaces the ad's callbacks (before its load, as the game does).
    void subscribe(AdHandle ad, AdEvents events);
    void load(AdHandle ad, const AdRequest& request);
    /// Loads an app-open ad; `done` gets the ad or an error.
    void load_app_open(const std::string& unit, ScreenOrientation orientation,
                       const AdRequest& request,
                       std::function<void(AdHandle, std::optional<LoadError>)> done);
    bool is_loaded(AdHandle ad) const;
    /// A view: shown once loaded. A full-screen ad: put on screen once (a used or second one
    /// is refused with failed-to-show).
    void show(AdHandle ad);
    void hide(AdHandle ad);
    /// Ends the ad; its later answers are dropped. A stale handle does nothing.
    void destroy(AdHandle ad);
    bool alive(AdHandle ad) const;
    /// The full-screen ad on screen is this one.
    bool is_showing(AdHandle ad) const;

    // --- The player and a full-screen ad -----------------------------------------------------
    /// Closes the full-screen ad on screen (close button, back key); false when none is up.
    bool close_full_screen();
    /// Seconds of watching left before the reward of the rewarded ad on screen (0 when none).
    double watch_seconds_left() const;

    // --- Consent (main thread) ---------------------------------------------------------------
    void request_consent_info_update(const ConsentRequestParameters& params,
                                     std::function<void(std::optional<FormError>)> done);
    bool is_consent_form_available() const;
    ConsentStatus consent_status() const;
    /// Personalised ads are allowed: consent not required, or obtained with a yes.
    bool personalized_allowed() const;
    void load_consent_form(std::function<void(int form, std::optional<FormError>)> done);
    /// Shows the form; `dismissed` comes once the player has made a choice.
    void show_consent_form(int form, std::function<void(std::optional<FormError>)> dismissed);
    /// The player's choice on the form on screen; false when no form is up.
    bool choose_consent(bool consent);

    // --- Drawing -----------------------------------------------------------------------------
    /// Updates what is drawn from the service's state. Called once per frame on the main thread
    /// (after the worker has raised the answers due), and after the player's own actions.
    void frame();
    /// Answers not yet raised.
    std::size_t pending_answers() const;
    /// True on the service's worker thread (inside an answer).
    bool on_worker_thread() const { return worker_.on_worker_thread(); }

  private:
    struct Ad;

    void show_locked(AdHandle h);
    void hide_locked(AdHandle h);
    void destroy_locked(AdHandle h);
    bool close_full_screen_locked();
    void show_consent_form_locked(int form,
                                  std::function<void(std::optional<FormError>)> dismissed);
    bool choose_consent_locked(bool consent);
    Ad* find(AdHandle h);
    const Ad* find(AdHandle h) const;
    void record(RequestRecord r);
    /// Queues `raise` to run on the worker thread `delay` seconds of real time from now.
    void answer_after(double delay, std::function<void()> raise);
    void read_settings_file();
    void read_choice_file();
    void write_choice_file(bool consent);
    static constexpr const char* kChoiceFile = "ads-consent.json";
    bool decide_fill(const std::string& unit);
    void refresh_display();

    Engine& engine_;
    mutable std::mutex mutex_;
    ServiceSettings settings_;
    std::vector<RequestRecord> requests_;
    std::vector<std::unique_ptr<Ad>> ads_;
    ServiceWorker worker_;
    std::uint64_t request_serial_ = 0, fill_decisions_ = 0;
    std::uint64_t creatives_shown_ = 0;
    AdHandle full_screen_;
    double full_screen_since_ = 0;
    // consent
    ConsentStatus consent_status_ = ConsentStatus::NotRequired;
    bool consent_given_ = false;
    std::optional<bool> stored_choice_;  // the choice of an earlier session
    int forms_made_ = 0, form_on_screen_ = 0;
    std::function<void(std::optional<FormError>)> form_dismissed_;
    std::unique_ptr<Display> display_;
};

}  // namespace fb::ads
