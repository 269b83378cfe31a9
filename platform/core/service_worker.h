// A service's worker thread, on the engine's clock. Local services that stand in for outside
// SDKs (ads, analytics) make one each: their calls return at once and schedule a job with a
// latency; the worker runs the job on its own thread once the engine's real time reaches its due
// time, and the job hands its answer to the game through the main-thread executor, for an owner.
//
// At the start of every frame the engine publishes its real time and waits while the worker runs
// every job due by then (jobs run only inside that wait). Headless frames take no wall time, so
// a script repeats exactly, while ThreadSanitizer still sees a real second thread. The engine
// stops and joins every worker when it ends; a worker may also be stopped earlier by its service.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/executor.h"
#include "platform/core/handle.h"

namespace fb {

class Engine;

class ServiceWorker {
  public:
    /// Starts the thread and attaches it to `engine` (main thread). `name` goes into log lines.
    ServiceWorker(Engine& engine, std::string name);
    /// Stops and joins (if the engine has not already).
    ~ServiceWorker();
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    /// Runs `job` on the worker thread once the engine's real time reaches now + `delay_seconds`
    /// (a negative or NaN delay counts as 0). Jobs due at the same time run in the order they
    /// were scheduled. Safe from any thread, jobs included; a stopped worker drops it.
    void schedule(double delay_seconds, std::function<void()> job);
    /// Posts `work` to the main thread for `owner` (see MainThreadExecutor::post). For jobs; safe
    /// from any thread. Dropped silently once the engine has ended.
    template <class T>
    void post(const Weak<T>& owner, std::string what, std::function<void()> work) {
        if (executor_) executor_->post(owner, std::move(what), std::move(work));
    }

    /// The worker's clock: the engine's real time at the last frame start (seconds).
    double now() const;
    /// Jobs scheduled and not yet run.
    std::size_t pending() const;
    /// True on the worker's own thread (inside a job).
    bool on_worker_thread() const { return std::this_thread::get_id() == thread_.get_id(); }
    const std::string& name() const { return name_; }

    /// The due time of the last job scheduled, or now() when none waits.
    double last_due() const;
    /// Runs every job scheduled so far, due or not, as if the clock had reached the last due
    /// time (main thread): a service that ends flushes what is on its way. Returns the
    /// messages of jobs that threw.
    std::vector<std::string> flush();
    /// Drops the jobs not yet run and joins the thread (main thread; once is enough).
    void stop();
    bool stopped() const { return stopped_; }

    /// Engine side (main thread): publishes `real_now` and waits while every job due by then runs.
    /// Returns the messages of jobs that threw, for the engine to log.
    std::vector<std::string> advance_to(double real_now);
    /// Engine side: the engine is ending; stop, and touch it no more.
    void detach_from_engine();

  private:
    using Key = std::pair<double, std::uint64_t>;  // due time, then scheduling order
    bool has_due_job() const;
    void run();

    Engine* engine_;
    MainThreadExecutor* executor_;
    std::string name_;

    mutable std::mutex mutex_;
    std::condition_variable wake_worker_, wake_main_;
    std::map<Key, std::function<void()>> jobs_;
    std::vector<std::string> errors_;
    double clock_ = 0;
    std::uint64_t next_order_ = 0;
    bool window_open_ = false;  // the main thread is waiting in advance_to
    bool running_job_ = false;
    bool stopping_ = false;
    bool stopped_ = false;  // main thread only
    std::thread thread_;
};

}  // namespace fb
