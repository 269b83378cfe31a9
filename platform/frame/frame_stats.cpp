/*
 * Keeps a sliding window of recent frames and a running sum of their times, from which the rate,
 * the percentile and both text lines are worked out on demand. Adding a frame updates the window
 * and the count first, because the line then written to an open file reads them back.
 */
#include "platform/frame/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace fb {

FrameStats::FrameStats(double window_seconds) : window_seconds_(window_seconds) {}

void FrameStats::add(double seconds, int draw_calls) {
    seconds = std::max(seconds, 0.0);
    recent_.push_back({seconds, draw_calls});
    recent_seconds_ += seconds;
    // The oldest frame goes only if the rest still fill the window: at 5 s, four frames of 2 s
    // shrink to three, since two would cover just 4 s.
    while (recent_.size() > 1 && recent_seconds_ - recent_.front().seconds >= window_seconds_) {
        recent_seconds_ -= recent_.front().seconds;
        recent_.pop_front();
    }
    ++frames_;
    if (out_.is_open()) out_ << json_line() << '\n';
}

double FrameStats::fps() const {
    if (recent_.empty() || recent_seconds_ <= 0) return 0;
    return static_cast<double>(recent_.size()) / recent_seconds_;
}

double FrameStats::p99_ms() const {
    if (recent_.empty()) return 0;
    std::vector<double> times;
    times.reserve(recent_.size());
    for (const Frame& f : recent_) times.push_back(f.seconds);
    // The smallest time that at least 99 % of the frames stay within.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(times.size())));
    // Turns the rank, which counts from 1, into an index: 250 frames give 247.5, rounded up to
    // 248, so index 247.
    const auto nth =
        times.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(rank, 1) - 1);
    std::nth_element(times.begin(), nth, times.end());
    return *nth * 1000;
}

std::string FrameStats::overlay_line() const {
    char text[128];
    std::snprintf(text, sizeof text, "%.0f fps  %.1f ms  p99 %.1f ms  %d draws", fps(), last_ms(),
                  p99_ms(), draw_calls());
    return text;
}

std::string FrameStats::json_line() const {
    char text[128];
    std::snprintf(text, sizeof text, "{\"frame\":%llu,\"ms\":%.3f,\"draw_calls\":%d}",
                  static_cast<unsigned long long>(frames_), last_ms(), draw_calls());
    return text;
}

bool FrameStats::write_to(const std::string& file) {
    out_.open(file, std::ios::trunc);
    return out_.is_open();
}

}  // namespace fb
