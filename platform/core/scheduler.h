// Runs timed sequences and deferred calls; the Engine owns the one scheduler and resumes it once
// per frame. Sequences wait in game time, real time or for the next frame; deferred calls wait
// in game time. Waiting costs nothing per frame: due entries are taken from time-ordered heaps.
#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/sequence.h"

namespace fb {

class Component;
struct OpInfo;

class Scheduler {
  public:
    /// Reports an error a sequence step or deferred call ended with: (owner, step, message).
    using ErrorSink = std::function<void(Component&, const std::string&, const std::string&)>;
    explicit Scheduler(ErrorSink sink) : sink_(std::move(sink)) {}
    ~Scheduler();

    /// Takes ownership of `seq` for `owner` and runs it to its first wait.
    SequenceId start(Component& owner, Sequence seq, double game_now, double real_now);
    /// Ends a sequence (destroying its frame); a stale id does nothing.
    void stop(SequenceId id);
    bool running(SequenceId id) const;
    std::size_t running_count() const { return live_count_; }

    /// Queues owner's operation `op` to run when game time reaches `due`.
    void defer(Component& owner, const OpInfo& op, double due);
    /// Drops the deferred calls of `owner` (calls of dead owners are dropped when due).
    void cancel_deferred(const Component& owner);
    std::size_t deferred_count() const { return deferred_.size(); }

    /// Stamps entries made from now on: nothing made in a frame resumes before the next one.
    void begin_frame(std::uint64_t frame) { frame_ = frame; }
    /// Resumes every sequence whose wait is over and runs the due deferred calls.
    void run_due(double game_now, double real_now);

    /// Ends every sequence (engine shutdown).
    void stop_everything();

    /// True while a sequence step or a sequence frame's cleanup is running game code.
    bool busy() const { return busy_ > 0; }

  private:
    struct Slot {
        Sequence::Handle handle;
        Weak<Component> owner;  // a dead owner's sequence is ended, never resumed
        std::uint32_t generation = 1;
        bool running_now = false;  // its step is executing: stop() defers the destruction
        bool stop_requested = false;
        bool in_use() const { return static_cast<bool>(handle); }
    };
    struct Waiting {
        double due;
        std::uint64_t order;  // first in, first out among equal times
        std::uint64_t frame;  // frame in which the wait began
        std::uint32_t slot, generation;
        bool operator>(const Waiting& o) const {
            return due != o.due ? due > o.due : order > o.order;
        }
    };
    struct Deferred {
        double due;
        std::uint64_t order;
        std::uint64_t frame;
        Weak<Component> owner;
        const OpInfo* op;
        bool operator>(const Deferred& o) const {
            return due != o.due ? due > o.due : order > o.order;
        }
    };
    using WaitHeap = std::priority_queue<Waiting, std::vector<Waiting>, std::greater<>>;

    void step(std::uint32_t slot, double game_now, double real_now);
    void release(std::uint32_t slot);
    void park(std::uint32_t slot, double game_now, double real_now);
    void drain_heap(WaitHeap& heap, double now, double game_now, double real_now);

    ErrorSink sink_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_count_ = 0;
    WaitHeap game_waits_, real_waits_;
    std::vector<Waiting> next_frame_, resuming_, held_back_;
    std::priority_queue<Deferred, std::vector<Deferred>, std::greater<>> deferred_;
    std::vector<Deferred> deferred_held_back_;
    std::uint64_t order_ = 0;
    std::uint64_t frame_ = 0;
    int busy_ = 0;
};

}  // namespace fb
