// The F3 frame-time overlay: one line of figures (fps, frame time, p99, draw calls) at the top
// left of the window, drawn as an ordinary widget of an object kept across scene loads
// ("FrameStatsOverlay"). Made the first time F3 is pressed; the game window owns the toggle.
#pragma once

namespace fb {
class Engine;
class FrameStats;
}  // namespace fb

namespace fb::window {

class FrameStatsOverlay {
  public:
    /// Shows the overlay (making it when needed) or hides it.
    void toggle(Engine& engine);
    bool shown() const { return shown_; }
    /// Refreshes the line a few times a second while shown.
    void update(Engine& engine, const FrameStats& stats);

    static constexpr const char* kObjectName = "FrameStatsOverlay";

  private:
    bool shown_ = false;
    int frames_since_refresh_ = 0;
};

}  // namespace fb::window
