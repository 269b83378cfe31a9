// The mission autopilot: plays one level of "Gamescene" as a player would. It presses only the
// buttons a player can see and press (through the same raycast as a finger): the engine start,
// the door buttons, the fuel button; it drives with the driver to the place the minimap route
// leads to whenever the driving controls are shown, and waits while the toll is taken. One JSON
// line per event (zone entered with the bus's speed, panel shown or hidden, button pressed,
// coins); the saved keys at the end. Owned by the `--autoplay --level` loop for one level.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>

#include "app/autoplay/driver.h"

namespace fb {
class KeyValueStore;
}

namespace fb::autoplay {

struct MissionOptions {
    int level = 0;
    DriverMode mode = DriverMode::Current;
    double timeout = 900;  ///< seconds of game time for the whole level
    bool no_throttle = false;  ///< the driver never presses the accelerator
};

/// One level played frame by frame, for a loop that owns the frames (the window's or the
/// headless one): begin() loads the level, before_frame() looks and acts before each frame.
class MissionPlayer {
  public:
    MissionPlayer(Engine& engine, KeyValueStore& store, MissionOptions options, std::ostream& out);
    ~MissionPlayer();
    /// Loads the level; false (with an error line) when it cannot be loaded.
    bool begin();
    /// Looks and acts before a frame; false once the level is over (complete or timed out).
    bool before_frame();
    /// 0 when the level-complete panel was shown, 1 on a timeout, 2 when it could not begin.
    int exit_code() const { return exit_code_; }

  private:
    class Eyes;  // what it watches and the driver it holds
    Engine& engine_;
    KeyValueStore& store_;
    MissionOptions options_;
    std::ostream& out_;
    std::unique_ptr<Eyes> eyes_;
    double started_ = 0, completed_at_ = -1;
    int exit_code_ = 2;
};

/// Loads the level and plays it, running frames with `run_frame`. Returns 0 when the
/// level-complete panel is shown, 1 on a timeout, 2 when the level cannot be loaded.
int play_mission(Engine& engine, KeyValueStore& store, const MissionOptions& options,
                 const std::function<void()>& run_frame, std::ostream& out);

}  // namespace fb::autoplay
