/*
 * Passes turns between the main thread and one worker over a job map guarded by one mutex.
 * advance_to moves the clock, opens a window and sleeps; run takes jobs in key order while the
 * window is open and wakes the main thread once none is due. Messages of jobs that threw gather
 * under the lock until advance_to hands them over. Stopping sets a flag that both waits test.
 */
#include "platform/core/service_worker.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/engine.h"

namespace fb {

ServiceWorker::ServiceWorker(Engine& engine, std::string name)
    : engine_(&engine), executor_(&engine.executor()), name_(std::move(name)) {
    engine.assert_main_thread("service worker");
    clock_ = engine.real_time();
    thread_ = std::thread([this] { run(); });
    engine.attach_worker(*this);
}

ServiceWorker::~ServiceWorker() {
    stop();
    if (engine_) engine_->detach_worker(*this);
}

void ServiceWorker::schedule(double delay_seconds, std::function<void()> job) {
    if (!(delay_seconds > 0)) delay_seconds = 0;  // negative or NaN
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // With the clock at 2.0, two jobs delayed by 0.5 get keys (2.5, 0) and (2.5, 1), so equal
    // times stay distinct and ordered.
    jobs_.emplace(Key{clock_ + delay_seconds, next_order_++}, std::move(job));
    // A job scheduled by a job while the main thread waits may already be due.
    if (window_open_) wake_worker_.notify_one();
}

double ServiceWorker::now() const {
    std::lock_guard lock(mutex_);
    return clock_;
}

std::size_t ServiceWorker::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

bool ServiceWorker::has_due_job() const {
    return !jobs_.empty() && jobs_.begin()->first.first <= clock_ + 1e-9;
}

std::vector<std::string> ServiceWorker::advance_to(double real_now) {
    std::unique_lock lock(mutex_);
    if (stopping_) return {};
    // The clock never goes back: if flush moved it to 5.0, a frame at 4.2 leaves it there.
    if (real_now > clock_) clock_ = real_now;
    if (!has_due_job()) return std::exchange(errors_, {});  // an idle frame wakes nobody
    window_open_ = true;
    wake_worker_.notify_one();
    // A running job has already left the map, and may still schedule another due one, so both
    // conditions are needed.
    wake_main_.wait(lock, [this] { return stopping_ || (!running_job_ && !has_due_job()); });
    window_open_ = false;
    return std::exchange(errors_, {});
}

double ServiceWorker::last_due() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty() ? clock_ : std::max(clock_, jobs_.rbegin()->first.first);
}

std::vector<std::string> ServiceWorker::flush() {
    return advance_to(last_due());
}

void ServiceWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_worker_.wait(lock, [this] { return stopping_ || (window_open_ && has_due_job()); });
        if (stopping_) break;
        auto node = jobs_.extract(jobs_.begin());
        running_job_ = true;
        // Jobs may call schedule(), which takes this same non-recursive mutex.
        lock.unlock();
        try {
            node.mapped()();
        } catch (const std::exception& e) {
            lock.lock();
            errors_.push_back(e.what());
            lock.unlock();
        } catch (...) {
            lock.lock();
            errors_.push_back("unknown error");
            lock.unlock();
        }
        node = {};  // the job's captures go on the worker, outside the lock
        lock.lock();
        running_job_ = false;
        if (!has_due_job()) wake_main_.notify_all();
    }
}

void ServiceWorker::stop() {
    if (stopped_) return;
    stopped_ = true;
    std::map<Key, std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // The local map outlives the join, so captures of dropped jobs are destroyed on the
        // stopping thread with the lock free.
        dropped.swap(jobs_);
    }
    wake_worker_.notify_all();
    wake_main_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ServiceWorker::detach_from_engine() {
    // Join before clearing the pointers: a job still running may read executor_ in post().
    stop();
    engine_ = nullptr;
    executor_ = nullptr;
}

}  // namespace fb
