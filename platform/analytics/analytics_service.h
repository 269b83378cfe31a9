// The local analytics service: stands in for an outside analytics SDK and keeps its timing and
// threading. The dependency check answers later on the main thread; collection is off until the
// game enables it, and an event logged while it is off is neither held nor sent. Every event
// the service receives is kept (for the console and tests) and written as one JSON line to
// <data>/analytics-events.jsonl by the service's worker thread. One per engine, made on first
// use through Engine::service<AnalyticsService>() and ended with the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/service_worker.h"

namespace fb::analytics {

/// The dependency check's answer: available, or unavailable for a reason.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
/// The status as the service names it ("Available", "UnavailableMissing"...).
const char* dependency_status_name(DependencyStatus status);
/// The status of a name (as dependency_status_name gives), or nullopt.
std::optional<DependencyStatus> parse_dependency_status(std::string_view name);

// Standard event and parameter names.
inline constexpr std::string_view kEventLogin = "login";
inline constexpr std::string_view kEventPostScore = "post_score";
inline constexpr std::string_view kEventJoinGroup = "join_group";
inline constexpr std::string_view kEventLevelUp = "level_up";
inline constexpr std::string_view kParameterScore = "score";
inline constexpr std::string_view kParameterGroupId = "group_id";
inline constexpr std::string_view kParameterLevel = "level";
inline constexpr std::string_view kParameterCharacter = "character";

using ParameterValue = std::variant<std::int64_t, double, std::string>;
struct Parameter {
    std::string name;
    ParameterValue value;
    bool operator==(const Parameter&) const = default;
};
struct Event {
    std::string name;
    std::vector<Parameter> parameters;  // in the order they were given
    double received_at = 0;             // the service's clock (engine real time), seconds
    bool operator==(const Event& o) const { return name == o.name && parameters == o.parameters; }
};

/// How the service behaves; read at each call (main thread).
struct AnalyticsSettings {
    double dependency_check_seconds = 0.3;  ///< from the check to its answer
    double send_seconds = 0.05;             ///< from a logged event to its arrival
    DependencyStatus dependency_status = DependencyStatus::Available;
    std::string events_file = "analytics-events.jsonl";  ///< inside the data folder
};

class AnalyticsService : public EngineService {
  public:
    explicit AnalyticsService(Engine& engine);

    AnalyticsSettings& settings() { return settings_; }

    /// Starts the asynchronous dependency check. `on_result` runs on the main thread in a later
    /// frame, only while `owner` lives (work for a gone owner is dropped with a log line).
    template <class T>
    void check_and_fix_dependencies(const Weak<T>& owner,
                                    std::function<void(DependencyStatus)> on_result) {
        const DependencyStatus status = settings_.dependency_status;
        worker_.schedule(settings_.dependency_check_seconds,
                         [this, owner, status, on_result = std::move(on_result)] {
                             worker_.post(owner, "analytics dependency result",
                                          [on_result, status] { on_result(status); });
                         });
    }

    /// Collection switch (main thread). Off at start.
    void set_analytics_collection_enabled(bool enabled) { collection_enabled_ = enabled; }
    bool collection_enabled() const { return collection_enabled_; }

    /// Sends an event with its parameters; it arrives send_seconds later. With collection off
    /// it is dropped at once (counted, never held).
    void log_event(std::string_view name, std::vector<Parameter> parameters = {});
    /// Clears what the service knows of this player (the events received so far stay listed).
    void reset_analytics_data();

    /// What the service received, in order (main thread; jobs run only while it waits).
    std::vector<Event> received() const;
    std::size_t dropped_while_disabled() const { return dropped_; }
    int resets() const;
    /// Jobs not yet run (events on their way, a pending dependency answer).
    std::size_t in_flight() const { return worker_.pending(); }

    /// Delivers the events still on their way, then joins the worker.
    void shutdown() override;

  private:
    void receive(Event event, const std::string& file);  // worker thread
    void report_write(bool ok, std::string error);       // worker thread, posts to main

    Engine& engine_;
    AnalyticsSettings settings_;
    bool collection_enabled_ = false;
    std::size_t dropped_ = 0;
    bool warned_no_folder_ = false;

    mutable std::mutex mutex_;  // guards what the worker writes
    std::vector<Event> received_;
    int resets_ = 0;
    std::uint64_t next_seq_ = 1;
    bool write_failing_ = false;  // worker only: reports a failing file once until it works

    ServiceWorker worker_;  // last: joined before the rest goes
};

}  // namespace fb::analytics
