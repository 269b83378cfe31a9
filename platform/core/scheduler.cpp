#include "platform/core/scheduler.h"

#include <algorithm>
#include <exception>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace fb {

namespace {
// Waits end on the first frame whose clock reaches the due time; the slack absorbs the rounding
// of summed frame times (3.3 s as 198 steps of 1/60 s).
constexpr double kSlack = 1e-9;

std::string message_of(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown error";
    }
}
}  // namespace

Scheduler::~Scheduler() {
    stop_everything();
}

SequenceId Scheduler::start(Component& owner, Sequence seq, double game_now, double real_now) {
    Sequence::Handle h = seq.release();
    if (!h) return {};
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[slot];
    s.handle = h;
    s.owner = Weak<Component>(&owner);
    s.stop_requested = false;
    ++live_count_;
    const SequenceId id{slot, s.generation};
    owner.sequences_.push_back(id);
    step(slot, game_now, real_now);
    return id;
}

void Scheduler::step(std::uint32_t slot, double game_now, double real_now) {
    if (!slots_[slot].owner) {  // its owner died without ending it: end it, never resume
        release(slot);
        return;
    }
    slots_[slot].running_now = true;
    Sequence::Handle h = slots_[slot].handle;
    h.promise().wait = Sequence::Wait::None;
    ++busy_;
    h.resume();
    --busy_;
    // The step may have started other sequences: look the slot up again.
    Slot& s = slots_[slot];
    s.running_now = false;
    auto& p = h.promise();
    if (p.error) {
        std::string msg = message_of(p.error);
        p.error = nullptr;
        Component* owner = s.owner.get();
        const bool stopping = s.stop_requested;
        release(slot);
        if (owner && !stopping) sink_(*owner, "sequence", msg);
        return;
    }
    if (h.done() || s.stop_requested || p.wait == Sequence::Wait::None) {
        release(slot);
        return;
    }
    park(slot, game_now, real_now);
}

void Scheduler::park(std::uint32_t slot, double game_now, double real_now) {
    Slot& s = slots_[slot];
    const auto& p = s.handle.promise();
    Waiting w{0, order_++, frame_, slot, s.generation};
    // A negative or NaN wait ends at the next frame; NaN would also break the heap's order.
    const double seconds = p.wait_seconds >= 0 ? p.wait_seconds : 0;
    switch (p.wait) {
        case Sequence::Wait::GameTime:
            w.due = game_now + seconds;
            game_waits_.push(w);
            break;
        case Sequence::Wait::RealTime:
            w.due = real_now + seconds;
            real_waits_.push(w);
            break;
        case Sequence::Wait::NextFrame:
        case Sequence::Wait::None:
            next_frame_.push_back(w);
            break;
    }
}

void Scheduler::release(std::uint32_t slot) {
    Slot& s = slots_[slot];
    if (!s.in_use()) return;
    if (Component* owner = s.owner.get()) {
        auto& ids = owner->sequences_;
        const SequenceId id{slot, s.generation};
        ids.erase(std::remove_if(ids.begin(), ids.end(),
                                 [&](const SequenceId& x) {
                                     return x.slot == id.slot && x.generation == id.generation;
                                 }),
                  ids.end());
    }
    Sequence::Handle h = s.handle;
    s.handle = {};
    s.owner.reset();
    s.stop_requested = false;
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(slot);
    --live_count_;
    // Last: the frame's destructors may start or stop other sequences.
    ++busy_;
    h.destroy();
    --busy_;
}

void Scheduler::stop(SequenceId id) {
    if (id.slot >= slots_.size()) return;
    Slot& s = slots_[id.slot];
    if (!s.in_use() || s.generation != id.generation) return;
    if (s.running_now) {
        s.stop_requested = true;  // destroyed as soon as its step suspends
        return;
    }
    release(id.slot);
}

bool Scheduler::running(SequenceId id) const {
    return id.slot < slots_.size() && slots_[id.slot].in_use() &&
           slots_[id.slot].generation == id.generation;
}

void Scheduler::defer(Component& owner, const OpInfo& op, double due) {
    if (!(due >= 0)) due = 0;  // NaN would break the heap's order
    deferred_.push({due, order_++, frame_, Weak<Component>(&owner), &op});
}

void Scheduler::cancel_deferred(const Component& owner) {
    std::vector<Deferred> keep;
    while (!deferred_.empty()) {
        if (!deferred_.top().owner.same(&owner)) keep.push_back(deferred_.top());
        deferred_.pop();
    }
    for (auto& d : keep) deferred_.push(std::move(d));
}

void Scheduler::drain_heap(WaitHeap& heap, double now, double game_now, double real_now) {
    while (!heap.empty() && heap.top().due <= now + kSlack) {
        Waiting w = heap.top();
        heap.pop();
        if (w.frame == frame_) {
            held_back_.push_back(w);
            continue;
        }
        if (running({w.slot, w.generation})) step(w.slot, game_now, real_now);
    }
    for (auto& w : held_back_) heap.push(w);
    held_back_.clear();
}

void Scheduler::run_due(double game_now, double real_now) {
    // Sequences waiting for this frame; those that began waiting in this frame wait one more.
    resuming_.swap(next_frame_);
    for (const Waiting& w : resuming_) {
        if (w.frame == frame_) {
            next_frame_.push_back(w);
            continue;
        }
        if (running({w.slot, w.generation})) step(w.slot, game_now, real_now);
    }
    resuming_.clear();
    drain_heap(game_waits_, game_now, game_now, real_now);
    drain_heap(real_waits_, real_now, game_now, real_now);

    while (!deferred_.empty() && deferred_.top().due <= game_now + kSlack) {
        Deferred d = deferred_.top();
        deferred_.pop();
        if (d.frame == frame_) {
            deferred_held_back_.push_back(d);
            continue;
        }
        Component* owner = d.owner.get();
        // Destroying the owner drops its calls, from the moment destruction was asked for.
        if (!owner || owner->game_object().destroy_pending()) continue;
        ++busy_;
        try {
            d.op->invoke(*owner, Value());
        } catch (const std::exception& e) {
            if (d.owner) sink_(*owner, "deferred " + d.op->name, e.what());
        } catch (...) {
            if (d.owner) sink_(*owner, "deferred " + d.op->name, "unknown error");
        }
        --busy_;
    }
    for (auto& d : deferred_held_back_) deferred_.push(d);
    deferred_held_back_.clear();
}

void Scheduler::stop_everything() {
    // A frame's cleanup may start another sequence: repeat until nothing runs.
    for (int pass = 0; pass < 4 && live_count_ > 0; ++pass)
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].in_use()) release(i);
    while (!deferred_.empty()) deferred_.pop();
    next_frame_.clear();
    game_waits_ = {};
    real_waits_ = {};
}

}  // namespace fb
