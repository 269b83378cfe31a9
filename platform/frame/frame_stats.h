// Frame-time figures a player can see: the F3 overlay's line (fps, last frame time, the 99th
// percentile over the last seconds, draw calls) and, with --frame-stats FILE, one JSON line per
// frame for benchmarks and windowed measurements. The window owns one and feeds it each frame.
#pragma once

#include <cstdint>
#include <deque>
#include <fstream>
#include <string>

namespace fb {

class FrameStats {
  public:
    /// Keeps the frames of the last `window_seconds` for fps and the percentile.
    explicit FrameStats(double window_seconds = 5.0);

    /// One frame that took `seconds` (start to start) and made `draw_calls` draw calls.
    void add(double seconds, int draw_calls);

    std::uint64_t frames() const { return frames_; }
    /// Frames per second over the kept window (0 before the first frame).
    double fps() const;
    double last_ms() const { return recent_.empty() ? 0 : recent_.back().seconds * 1000; }
    /// The frame time that 99 % of the kept frames stay within, in milliseconds.
    double p99_ms() const;
    int draw_calls() const { return recent_.empty() ? 0 : recent_.back().draw_calls; }

    /// "60 fps  16.7 ms  p99 18.3 ms  42 draws"
    std::string overlay_line() const;
    /// {"frame":12,"ms":16.667,"draw_calls":42} for the frame just added.
    std::string json_line() const;

    /// Writes json_line() of every added frame to `file`; false when it cannot be created.
    bool write_to(const std::string& file);

  private:
    struct Frame {
        double seconds;
        int draw_calls;
    };
    double window_seconds_;
    std::deque<Frame> recent_;
    double recent_seconds_ = 0;
    std::uint64_t frames_ = 0;
    std::ofstream out_;
};

}  // namespace fb
