/*
 * Keeps a schedule of frame starts one period apart and returns the time left until the next; a
 * frame less than a period late keeps its place in it.
 */
#include "platform/frame/frame_pacer.h"

namespace fb {

FramePacer::FramePacer(double cap_fps) : period_(cap_fps > 0 ? 1.0 / cap_fps : 0) {}

void FramePacer::begin(double now) {
    started_ = true;
    next_start_ = now;
}

double FramePacer::wait_after_frame(double now) {
    if (period_ <= 0) return 0;
    if (!started_) {
        started_ = true;
        next_start_ = now;
    }
    next_start_ += period_;
    if (next_start_ < now - period_) next_start_ = now;  // fell behind: no catching up
    return next_start_ > now ? next_start_ - now : 0;
}

}  // namespace fb
