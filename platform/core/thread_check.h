// Main-thread ownership: the log, the saved-game store and scene objects belong to the thread
// that made them (the game's main thread). Builds with FAREBOX_THREAD_CHECKS (test builds and
// CI) report a touch from any other thread to the violation handler, which prints what was
// touched and aborts unless a test installed its own handler. Other builds check nothing.
#pragma once

#include <functional>
#include <string_view>
#include <thread>

namespace fb {

/// Receives what was touched from the wrong thread ("log", "store", "scene object").
using ThreadViolationHandler = std::function<void(std::string_view what)>;

/// Installs `handler` (an empty one restores the default: print and abort) and returns the one
/// it replaces. Safe from any thread.
ThreadViolationHandler set_thread_violation_handler(ThreadViolationHandler handler);

/// Called by ThreadOwner::check on a touch from another thread.
void report_thread_violation(std::string_view what);

/// Whether this build checks threads at all.
constexpr bool thread_checks_enabled() {
#ifdef FAREBOX_THREAD_CHECKS
    return true;
#else
    return false;
#endif
}

/// Remembers the thread that made its holder; `check` asserts the caller is on that thread.
class ThreadOwner {
  public:
    ThreadOwner() = default;
    bool is_current() const { return std::this_thread::get_id() == id_; }
    /// In checking builds, reports `what` when called from another thread.
    void check([[maybe_unused]] std::string_view what) const {
#ifdef FAREBOX_THREAD_CHECKS
        if (!is_current()) report_thread_violation(what);
#endif
    }

  private:
    std::thread::id id_ = std::this_thread::get_id();
};

}  // namespace fb
