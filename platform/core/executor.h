// The main-thread executor, owned by the Engine: other threads (the ads and analytics services)
// post work here; the engine runs it at the start of a later frame, never inside the posting
// thread. Work posted for an owner (a scene object or component) carries only its weak handle
// and is dropped, with one log line, when the owner is gone by the time it would run.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/handle.h"

namespace fb {

class MainThreadExecutor {
  public:
    /// Engine-level work with no owner. Safe from any thread.
    void post(std::function<void()> work) { push({false, {}, {}, std::move(work)}); }
    /// Work for `owner`, described by `what` ("ad loaded") for the line logged if it is dropped.
    /// Safe from any thread: the handle is only tested on the main thread.
    template <class T>
    void post(const Weak<T>& owner, std::string what, std::function<void()> work) {
        push({true, owner.life_token(), std::move(what), std::move(work)});
    }

    /// Runs everything posted so far (main thread only). Work posted while draining waits for
    /// the next drain. `on_error(what)` gets the message of work that threw; `on_dropped(what)`
    /// the description of owned work whose owner is gone.
    template <class OnError, class OnDropped>
    void drain(OnError&& on_error, OnDropped&& on_dropped) {
        {
            std::lock_guard lock(mutex_);
            running_.swap(queue_);
        }
        for (auto& item : running_) {
            if (item.owned && item.owner.expired()) {
                on_dropped(item.what);
                continue;
            }
            try {
                item.work();
            } catch (const std::exception& e) {
                on_error(e.what());
            } catch (...) {
                on_error("unknown error");
            }
        }
        running_.clear();
    }
    template <class OnError>
    void drain(OnError&& on_error) {
        drain(on_error, [](const std::string&) {});
    }
    std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

  private:
    struct Item {
        bool owned;
        std::weak_ptr<const LiveObject*> owner;
        std::string what;
        std::function<void()> work;
    };
    void push(Item item) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(item));
    }

    mutable std::mutex mutex_;
    std::vector<Item> queue_, running_;
};

}  // namespace fb
