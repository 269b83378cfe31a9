// The mission autopilot: plays one level of "Gamescene" as a player would. It presses only the
// buttons a player can see and press (through the same raycast as a finger): the engine start,
// the door buttons, the fuel button; it drives with the driver to the place the minimap route
// leads to whenever the driving controls are shown, and waits while the toll is taken. One JSON
// line per event (zone entered with the bus's speed, panel shown or hidden, button pressed,
// coins); the saved keys at the end. Owned by the `--autoplay --level` loop for one level.
#pragma once

#include <functional>
#include <iosfwd>

#include "app/autoplay/driver.h"

namespace fb {
class KeyValueStore;
}

namespace fb::autoplay {

struct MissionOptions {
    int level = 0;
    DriverMode mode = DriverMode::Current;
    double timeout = 900;  ///< seconds of game time for the whole level
};

/// Loads the level and plays it, running frames with `run_frame`. Returns 0 when the
/// level-complete panel is shown, 1 on a timeout, 2 when the level cannot be loaded.
int play_mission(Engine& engine, KeyValueStore& store, const MissionOptions& options,
                 const std::function<void()>& run_frame, std::ostream& out);

}  // namespace fb::autoplay
