// Paces the window's frame loop when the driver's buffer swap does not wait for the display
// (no vsync: SDL's offscreen driver, a compositor without it). A loop that never waits lets a
// software GPU queue frame after frame and grow without bound; the pacer says how long to wait
// after each frame so that frames start no faster than the cap. The window owns one.
#pragma once

namespace fb {

class FramePacer {
  public:
    /// Frames per second at most; 0 (or less) for no cap.
    explicit FramePacer(double cap_fps);

    /// The first frame starts at `now` (without it, the first frame counts from its end).
    void begin(double now);

    /// Called when a frame's work is done, at `now` (seconds on any steady clock): how long to
    /// wait before the next frame starts. A frame that ran late is not made up for by a burst
    /// of short ones: more than a frame behind, the schedule starts again from now.
    double wait_after_frame(double now);

    double cap_fps() const { return period_ > 0 ? 1.0 / period_ : 0; }

  private:
    double period_ = 0;
    double next_start_ = 0;
    bool started_ = false;
};

}  // namespace fb
