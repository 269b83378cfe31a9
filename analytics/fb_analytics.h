// FbAnalytics: the game's only door to the analytics service. One per run, kept across scene
// loads (Singleton). It checks the service's dependencies, enables collection once the player
// has accepted the privacy policy, queues event names until the service is ready, sends them
// one per 0.1 s of real time when several wait, and mirrors every message into the event log
// file. Placed in the splash scene, or made on first use by Instance.
#pragma once

#include <deque>
#include <string>

#include "analytics/singleton.h"
#include "platform/analytics/analytics_service.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace fb {

class FbAnalytics : public Singleton<FbAnalytics> {
  public:
    /// Until the dependency answer: unavailable for an unnamed other reason.
    analytics::DependencyStatus dependencyStatus = analytics::DependencyStatus::UnavailableOther;
    std::deque<std::string> logEvents;  ///< names waiting to be sent, oldest first
    bool IsLogEnabled = true;           ///< whether DebugLog writes to the event log file
    bool InitSuccessful = false;        ///< the service has been started

    /// Queues `name` and, once the service is ready, sends what is queued.
    void LogEvent(std::string name);
    /// Sends at once, unqueued, with one integer parameter.
    void LogEvent(const std::string& name, const std::string& parameter, int value);
    /// One name queued: sent now; two or more: a drain loop sends one per 0.1 s of real time.
    void DequeueLog();
    /// Appends `message` to the event log file when IsLogEnabled. A file that cannot be written
    /// gives one error line (until it can be written again) and never stops the caller.
    void DebugLog(const std::string& message);
    void AnalyticsLogin();
    void AnalyticsProgress();
    void AnalyticsScore();
    void AnalyticsGroupJoin();
    void AnalyticsLevelUp();
    void ResetAnalyticsData();

    /// The service has been started and queued names may go.
    bool service_ready() const { return ready_; }
    /// The dependency answer came back available, and collection waits for the player's
    /// acceptance of the privacy policy.
    bool waiting_for_consent() const { return waiting_for_consent_; }

    void awake() override;
    void update() override;
    static void describe(ClassBuilder<FbAnalytics>& c);

  private:
    void on_dependency_result(analytics::DependencyStatus status);
    bool privacy_accepted() const;
    void start_up();
    void send(const std::string& name);
    Sequence DrainLoop();
    analytics::AnalyticsService& service();

    bool ready_ = false;
    bool waiting_for_consent_ = false;
    bool log_failing_ = false;
};

}  // namespace fb
