// LifecycleProbe: a demo behaviour that writes a log line at each lifecycle step and offers
// operations that start a game-time wait, a real-time wait, a deferred call by name and a
// two-step sequence. Placed by assets/scenes/engine_demo.json; created and destroyed with it.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace fb::demo {

class LifecycleProbe : public Behaviour {
  public:
    /// Seconds each wait lasts (game time or real time, as the operation says).
    float waitSeconds = 1.0f;
    /// Log every frame's update and late update, not only the first ones.
    bool logEveryFrame = false;

    void awake() override;
    void on_enable() override;
    void start() override;
    void update() override;
    void late_update() override;
    void on_disable() override;
    void on_destroy() override;

    void StartGameWait();
    void StartRealWait();
    /// Calls Ping by name, waitSeconds of game time from now.
    void InvokePing();
    void Ping();
    /// Logs a first step, waits waitSeconds of game time, logs a second step.
    void StartTwoSteps();

    static void describe(ClassBuilder<LifecycleProbe>& c);

  private:
    void say(const std::string& what);
    Sequence GameWait(double seconds);
    Sequence RealWait(double seconds);
    Sequence TwoSteps(double seconds);

    bool updated_ = false, late_updated_ = false;
};

void register_demo_classes();

}  // namespace fb::demo
