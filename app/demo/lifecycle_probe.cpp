/*
 * Logs each step of a component's life and runs delayed actions on request, so that the order and
 * timing of the engine's calls can be read from the log. The Start operations take no arguments
 * and hand waitSeconds to a private sequence, which logs, suspends and logs again once resumed.
 * Fields and operations are published by name in describe.
 */
#include "app/demo/lifecycle_probe.h"

#include <cstdio>

#include "platform/core/engine.h"

namespace fb::demo {

namespace {
// %g keeps six significant digits and drops trailing zeros, so a float 0.1 widened to double still
// reads 0.1. Its longest output fits easily in 32 characters.
std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}
}  // namespace

void LifecycleProbe::say(const std::string& what) {
    engine().log().debug("LifecycleProbe " + game_object().name() + ": " + what);
}

void LifecycleProbe::awake() {
    say("awake");
}
void LifecycleProbe::on_enable() {
    say("on enable");
}
void LifecycleProbe::start() {
    say("start");
}
void LifecycleProbe::on_disable() {
    say("on disable");
}
void LifecycleProbe::on_destroy() {
    say("on destroy");
}

void LifecycleProbe::update() {
    // The flag is not cleared when the object is disabled, so enabling it again logs no second
    // first update.
    if (updated_ && !logEveryFrame) return;
    updated_ = true;
    say("update");
}

void LifecycleProbe::late_update() {
    if (late_updated_ && !logEveryFrame) return;
    late_updated_ = true;
    say("late update");
}

void LifecycleProbe::StartGameWait() {
    // The sequence gets its own copy of the length, so changing waitSeconds later leaves a running
    // wait and its closing line as they were.
    start_sequence(GameWait(waitSeconds));
}
void LifecycleProbe::StartRealWait() {
    start_sequence(RealWait(waitSeconds));
}
void LifecycleProbe::StartTwoSteps() {
    start_sequence(TwoSteps(waitSeconds));
}

void LifecycleProbe::InvokePing() {
    say("Ping called by name in " + seconds_text(waitSeconds) + " s");
    // The compiler does not check this string, so renaming Ping means changing it here as well.
    invoke("Ping", waitSeconds);
}

void LifecycleProbe::Ping() {
    say("Ping ran (deferred call)");
}

Sequence LifecycleProbe::GameWait(double seconds) {
    say("game-time wait of " + seconds_text(seconds) + " s began");
    co_await wait_seconds(seconds);
    say("game-time wait of " + seconds_text(seconds) + " s ended");
}

Sequence LifecycleProbe::RealWait(double seconds) {
    say("real-time wait of " + seconds_text(seconds) + " s began");
    co_await wait_real_seconds(seconds);
    say("real-time wait of " + seconds_text(seconds) + " s ended");
}

Sequence LifecycleProbe::TwoSteps(double seconds) {
    say("sequence first step");
    co_await wait_seconds(seconds);
    say("sequence second step");
}

void LifecycleProbe::describe(ClassBuilder<LifecycleProbe>& c) {
    c.field("waitSeconds", &LifecycleProbe::waitSeconds);
    c.field("logEveryFrame", &LifecycleProbe::logEveryFrame);
    c.op("StartGameWait", &LifecycleProbe::StartGameWait);
    c.op("StartRealWait", &LifecycleProbe::StartRealWait);
    c.op("InvokePing", &LifecycleProbe::InvokePing);
    c.op("Ping", &LifecycleProbe::Ping);
    c.op("StartTwoSteps", &LifecycleProbe::StartTwoSteps);
}

void register_demo_classes() {
    ClassRegistry::global().add<LifecycleProbe>("LifecycleProbe");
}

}  // namespace fb::demo
