// Timed sequences: C++20 coroutines owned by the component that started them, resumed by the
// engine's frame loop. Await `wait_seconds` (game time), `wait_real_seconds` (real time) or
// `next_frame()`. The owner's end (destruction or deactivation of its object) destroys the
// coroutine frame, so a sequence never resumes into a dead object.
//
// Rules for writing one: parameters by value (never references), no capturing lambda as a
// coroutine, cleanup by RAII. A scene-configuration error thrown inside a step ends the sequence
// and is logged with the owner's path.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace fb {

/// The move-only task type of a timed sequence. Created suspended; the owner's
/// `start_sequence` hands it to the scheduler, which runs it to its first wait at once.
class Sequence {
  public:
    enum class Wait : std::uint8_t { None, GameTime, RealTime, NextFrame };
    struct promise_type {
        Wait wait = Wait::None;
        double wait_seconds = 0;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }

    /// Gives up ownership of the frame (to the scheduler).
    Handle release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    Sequence::Wait kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().wait_seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of game time (scaled by the time scale; frozen at scale 0).
inline detail::WaitAwaiter wait_seconds(double seconds) {
    return {Sequence::Wait::GameTime, seconds};
}
/// Waits `seconds` of real time, whatever the time scale.
inline detail::WaitAwaiter wait_real_seconds(double seconds) {
    return {Sequence::Wait::RealTime, seconds};
}
/// Waits until the next frame's sequence step.
inline detail::WaitAwaiter next_frame() {
    return {Sequence::Wait::NextFrame, 0};
}

/// Identifies a running sequence; stale ids are harmless.
struct SequenceId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool valid() const { return generation != 0; }
};

}  // namespace fb
