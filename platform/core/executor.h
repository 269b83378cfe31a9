// The main-thread executor, owned by the Engine: other threads (the ads and analytics services)
// post work here; the engine runs it at the start of a later frame, never inside the posting
// thread.
#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace fb {

class MainThreadExecutor {
  public:
    /// Safe from any thread.
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    /// Runs everything posted so far (main thread only). Work posted while draining waits for
    /// the next drain.
    template <class OnError>
    void drain(OnError&& on_error) {
        {
            std::lock_guard lock(mutex_);
            running_.swap(queue_);
        }
        for (auto& w : running_) {
            try {
                w();
            } catch (const std::exception& e) {
                on_error(e.what());
            } catch (...) {
                on_error("unknown error");
            }
        }
        running_.clear();
    }
    std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_, running_;
};

}  // namespace fb
