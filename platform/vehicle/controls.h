// The three control sets of the driving screen, as widgets a scene places on its canvas:
// touch buttons that are held (accelerate, brake, left, right, handbrake), pedals, an
// on-screen steering wheel that a finger or the mouse turns and that springs back, tilt
// steering with a neutral zone and a calibrate operation, and the gear lever. Each reads the
// touches over its own rectangle (every finger by its id, so one finger holds a pedal while
// another turns the wheel) and, for the mouse and the console's `down`, a Button on its object.
// The steering wheel and the gear lever tell the level through action lists of the scene file.
#pragma once

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/driving_input.h"

namespace fb::vehicle {

enum class DriveAction { Accelerate, Brake, Left, Right, Handbrake };

/// A touch button held down to drive: accelerate and brake in every mode, left and right
/// only in the touch-screen mode.
class DriveButton : public DriveControl {
  public:
    DriveAction action = DriveAction::Accelerate;

    bool held() const { return held_; }
    void update() override;
    void on_disable() override;
    void contribute(DrivingInput& in, MobileInputMode mode) const override;
    static void describe(ClassBuilder<DriveButton>& c);

  private:
    bool held_ = false;
};

/// A pedal of the wheel and tilt screens: a held button for the accelerator or the brake.
class Pedal : public DriveButton {
  public:
    static void describe(ClassBuilder<Pedal>& c);
};

/// The on-screen steering wheel. A finger that goes down on it turns it by its angle about the
/// wheel's centre; let go, it springs back to the middle. In the steering-wheel mode it steers
/// and runs, every frame: `onReleased` while not held, `onTurnedRight` / `onTurnedLeft` while
/// held and turned beyond its maximum angle (the wheel itself stays at the maximum).
class SteeringWheel : public DriveControl {
  public:
    float maximumSteeringAngle = 180;  ///< degrees of wheel turn for full lock
    float returnSpeed = 540;           ///< degrees per second it springs back
    Ref<ui::RectTransform> knob;       ///< a mark on the rim, moved round as the wheel turns
    float knobRadius = 60;             ///< canvas units from the centre to the mark
    ActionList onReleased;
    ActionList onTurnedRight;
    ActionList onTurnedLeft;

    /// Degrees turned, right positive, within ±maximumSteeringAngle.
    float angle() const { return angle_; }
    bool held() const { return finger_ >= 0 || button_held_; }
    void update() override;
    void on_disable() override;
    void contribute(DrivingInput& in, MobileInputMode mode) const override;
    static void describe(ClassBuilder<SteeringWheel>& c);

  private:
    int finger_ = -1;
    bool button_held_ = false;
    float finger_angle_ = 0;  // the finger's bearing about the centre last frame
    float turned_ = 0;        // where the finger has turned it, beyond the stop too
    float angle_ = 0;
};

/// Steering by tilting the phone (the device's accelerometer). Within `neutralZone` degrees of
/// the calibrated level it steers straight; full lock at `fullTiltAngle`. In the tilt mode a
/// gamepad's left stick and the mouse's sideways motion tilt the device too.
class TiltSteering : public DriveControl {
  public:
    float neutralZone = 4;             ///< degrees
    float fullTiltAngle = 25;          ///< degrees
    Ref<ui::RectTransform> indicator;  ///< slides sideways with the steering
    float indicatorTravel = 120;       ///< canvas units from centre at full lock

    /// Takes the device's tilt now as level.
    void Calibrate();
    /// The device's sideways tilt in degrees, before calibration.
    float device_tilt_degrees() const;
    float steer() const { return steer_; }
    void update() override;
    void contribute(DrivingInput& in, MobileInputMode mode) const override;
    static void describe(ClassBuilder<TiltSteering>& c);

  private:
    float level_ = 0;
    float steer_ = 0;
};

/// The dashboard gear lever: a finger drags its value from 0 (top) to 1 (bottom); its position
/// is value × 2 taken up to the next whole number (0, 1 or 2). Moving to 2 shifts the bus into
/// reverse and runs `onReverse`; moving to 0 shifts into the first forward gear and runs
/// `onForward`; position 1 changes neither.
class GearLever : public DriveControl {
  public:
    float value = 0;
    Ref<ui::RectTransform> handle;  ///< the knob, moved along the lever
    float travel = 100;             ///< canvas units from top to bottom
    ActionList onReverse;
    ActionList onForward;

    /// Position of a value: 0, 1 or 2.
    static int position_of(float value);
    int position() const { return position_; }
    /// Sets the value as a finger would (and shifts when the position changes).
    void SetValue(float v);
    void start() override;
    void update() override;
    void on_disable() override;
    void contribute(DrivingInput&, MobileInputMode) const override {}
    static void describe(ClassBuilder<GearLever>& c);

  private:
    void place_handle();
    int finger_ = -1;
    int position_ = 0;
};

/// Shows the control set of the current mobile input mode and hides the other two, whenever
/// the mode changes (a test scene's stand-in for the level's own set-up).
class InputModeSets : public Behaviour {
  public:
    Ref<GameObject> touchSet, wheelSet, tiltSet;
    void update() override;
    static void describe(ClassBuilder<InputModeSets>& c);

  private:
    int shown_ = -1;
};

}  // namespace fb::vehicle

namespace fb {
template <>
struct EnumNames<vehicle::DriveAction> {
    static std::vector<std::string> names() {
        return {"Accelerate", "Brake", "Left", "Right", "Handbrake"};
    }
};
}  // namespace fb
