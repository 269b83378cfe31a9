// What the player asks of the bus this moment (accelerator, brake, steering, handbrake) and
// where it comes from: the keyboard, a gamepad, and the on-screen control widgets of the
// driving screen. Widgets derive from DriveControl and are listed while they are active; the
// vehicle controller gathers them all once per frame.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/layout.h"
#include "platform/vehicle/input_mode.h"

namespace fb {
class Engine;
class Input;
}  // namespace fb

namespace fb::vehicle {

struct DrivingInput {
    float throttle = 0;  ///< [0, 1]
    float brake = 0;     ///< [0, 1]
    float steer = 0;     ///< [-1, 1], right positive
    bool handbrake = false;

    /// Takes the stronger of each: the larger pedal, the steering farther from centre.
    void combine(const DrivingInput& other);
    /// Clamps to the ranges above; anything not a number counts as 0.
    void clamp();
    bool any() const { return throttle > 0 || brake > 0 || steer != 0 || handbrake; }
};

/// The keyboard (Up/W accelerate, Down/S brake, Left/A and Right/D steer, Space handbrake)
/// and the first gamepad (left stick steers, right trigger accelerates, left trigger brakes).
DrivingInput keyboard_and_pad_input(const Input& input);

/// An on-screen control of the driving screen. Listed while active and enabled.
class DriveControl : public Behaviour {
  public:
    /// Adds what this control asks of the bus, for the current mobile input mode.
    virtual void contribute(DrivingInput& in, MobileInputMode mode) const = 0;
    void on_enable() override;
    void on_disable() override;

  protected:
    /// This control's rectangle on the screen this frame, or nullptr when not laid out.
    std::optional<ui::Rect> screen_rect() const;
    /// The finger (touch id) that began on this control this frame, or -1.
    int finger_beginning_here() const;
    /// Whether any finger that is down now lies on this control.
    bool finger_on() const;
    /// Where finger `id` is now; false when it is no longer down (lifted this frame counts as
    /// gone).
    bool finger_position(int id, Vec2& out) const;
};

/// The controls of `engine` that are active now, in the order they became active.
std::vector<DriveControl*> live_controls(const Engine& engine);
/// Every control's share for the current mode, combined.
DrivingInput controls_input(const Engine& engine);

}  // namespace fb::vehicle
