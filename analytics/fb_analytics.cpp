/*
 * Carries event names from game code to the analytics service and holds them back until the
 * service may collect. awake starts the dependency check; a good answer leads to start_up at once,
 * or sets waiting_for_consent_, which update then polls. Plain names pass through logEvents, which
 * start_up begins to empty, while the predefined events and the LogEvent overload with a parameter
 * go straight to the service and bypass both the queue and ready_.
 */
#include "analytics/fb_analytics.h"

#include "analytics/logger.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"

namespace fb {

using analytics::DependencyStatus;
using analytics::Parameter;

void FbAnalytics::describe(ClassBuilder<FbAnalytics>& c) {
    c.field("IsLogEnabled", &FbAnalytics::IsLogEnabled);
    c.field("InitSuccessful", &FbAnalytics::InitSuccessful);
    // LogEvent is overloaded, so its bare address would be ambiguous; the cast picks the
    // one-argument form, the one that queues.
    c.op("LogEvent", static_cast<void (FbAnalytics::*)(std::string)>(&FbAnalytics::LogEvent));
    c.op("DequeueLog", &FbAnalytics::DequeueLog);
    c.op("AnalyticsLogin", &FbAnalytics::AnalyticsLogin);
    c.op("AnalyticsProgress", &FbAnalytics::AnalyticsProgress);
    c.op("AnalyticsScore", &FbAnalytics::AnalyticsScore);
    c.op("AnalyticsGroupJoin", &FbAnalytics::AnalyticsGroupJoin);
    c.op("AnalyticsLevelUp", &FbAnalytics::AnalyticsLevelUp);
    c.op("ResetAnalyticsData", &FbAnalytics::ResetAnalyticsData);
}

analytics::AnalyticsService& FbAnalytics::service() {
    return engine().service<analytics::AnalyticsService>();
}

void FbAnalytics::awake() {
    // A duplicate stops here: no check is started whose answer would find it gone.
    if (!register_or_destroy()) return;
    logEvents.clear();
    // The callback captures a plain this; the weak handle passed beside it gives the service a way
    // to tell whether the object still lives when the answer comes.
    service().check_and_fix_dependencies(
        Weak<FbAnalytics>(this), [this](DependencyStatus status) { on_dependency_result(status); });
}

void FbAnalytics::on_dependency_result(DependencyStatus status) {
    dependencyStatus = status;
    if (status != DependencyStatus::Available) {
        engine().log().error(std::string("Could not resolve all Firebase dependencies: ") +
                             analytics::dependency_status_name(status));
        return;
    }
    // Nothing is collected before the player has accepted the privacy policy; a returning
    // player has, and starts at once.
    if (privacy_accepted())
        start_up();
    else
        waiting_for_consent_ = true;
}

// Reads the store anew on each call, so an acceptance saved while the game runs is seen at the
// next update. Without a store the answer is no.
bool FbAnalytics::privacy_accepted() const {
    return engine().has_store() &&
           engine().store().get_text(state::kGameStarter) == state::kGameStarterAccepted;
}

void FbAnalytics::update() {
    if (waiting_for_consent_ && privacy_accepted()) {
        // Cleared first, so start_up runs once for this wait and later frames skip the store
        // lookup.
        waiting_for_consent_ = false;
        start_up();
    }
}

void FbAnalytics::start_up() {
    DebugLog("Enabling data collection.");
    // Comes before the login event and the queued names, so both are sent with collection already
    // switched on.
    service().set_analytics_collection_enabled(true);
    InitSuccessful = true;
    DebugLog("Set user properties.");
    ready_ = true;
    AnalyticsLogin();
    DequeueLog();
}

void FbAnalytics::LogEvent(std::string name) {
    // Queued whether or not the service is ready; until start_up has run, names simply gather here
    // in the order they came.
    logEvents.push_back(name);
    DebugLog(name);
    if (engine().device().is_editor) engine().log().debug(name);
    if (ready_) DequeueLog();
}

void FbAnalytics::LogEvent(const std::string& name, const std::string& parameter, int value) {
    service().log_event(name, {Parameter{parameter, std::int64_t{value}}});
}

void FbAnalytics::DequeueLog() {
    if (logEvents.size() >= 2) {
        start_sequence(DrainLoop());
    } else if (logEvents.size() == 1) {
        // The text is moved out before pop_front, which destroys the element it came from.
        std::string name = std::move(logEvents.front());
        logEvents.pop_front();
        send(name);
    }
}

Sequence FbAnalytics::DrainLoop() {
    while (!logEvents.empty()) {
        // The wait comes before each send, so three queued names leave roughly 0.1, 0.2 and 0.3 s
        // after the loop starts. The queue may change during the wait, hence the second test:
        // front() on an empty deque is undefined.
        co_await wait_real_seconds(0.1);
        if (logEvents.empty()) break;  // another loop took the last one meanwhile
        std::string name = std::move(logEvents.front());
        logEvents.pop_front();
        send(name);
    }
}

void FbAnalytics::send(const std::string& name) {
    service().log_event(name);
}

void FbAnalytics::DebugLog(const std::string& message) {
    if (!IsLogEnabled) return;
    try {
        Logger::Log(*this, message);
        // log_failing_ holds the last outcome: of three failed writes in a row only the first is
        // reported, and a success re-arms the report. A switched-off Logger returns without
        // throwing, which counts as success.
        log_failing_ = false;
    } catch (const std::exception& e) {
        // The event still goes out and the caller's remaining actions still run.
        if (!log_failing_) engine().log().error(std::string("FbAnalytics: ") + e.what());
        log_failing_ = true;
    }
}

// Skips logEvents, so at start-up the login goes out ahead of the names that were waiting.
void FbAnalytics::AnalyticsLogin() {
    DebugLog("Logging a login event.");
    service().log_event(analytics::kEventLogin);
}

void FbAnalytics::AnalyticsProgress() {
    DebugLog("Logging a progress event.");
    service().log_event("progress", {Parameter{"percent", 0.4}});
}

void FbAnalytics::AnalyticsScore() {
    DebugLog("Logging a post-score event.");
    service().log_event(analytics::kEventPostScore,
                        {Parameter{std::string(analytics::kParameterScore), std::int64_t{42}}});
}

void FbAnalytics::AnalyticsGroupJoin() {
    DebugLog("Logging a group join event.");
    service().log_event(
        analytics::kEventJoinGroup,
        {Parameter{std::string(analytics::kParameterGroupId), std::string("spoon_welders")}});
}

void FbAnalytics::AnalyticsLevelUp() {
    DebugLog("Logging a level up event.");
    service().log_event(
        analytics::kEventLevelUp,
        {Parameter{std::string(analytics::kParameterLevel), std::int64_t{5}},
         Parameter{std::string(analytics::kParameterCharacter), std::string("mrspoon")},
         Parameter{"hit_accuracy", 3.14}});
}

// Resets only the service's data; logEvents and ready_ stay as they are, so names still queued can
// go out after the reset.
void FbAnalytics::ResetAnalyticsData() {
    DebugLog("Reset analytics data.");
    service().reset_analytics_data();
}

}  // namespace fb
