// VehicleController: the bus's driving component. It gathers the player's input (keyboard,
// gamepad, the control widgets of the current mode, the console's `drive`), runs the engine and
// gearbox, brakes and steering on the bus's wheeled body every frame, turns the wheel
// objects, and drives the engine sound's volume and pitch from rpm. One per bus, on the bus's
// root object beside its Rigidbody; created by the scene loader.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/vehicle/drivetrain.h"
#include "platform/vehicle/driving_input.h"

namespace fb::media {
class AudioSource;
}

namespace fb::vehicle {

class VehicleController : public Behaviour {
  public:
    VehicleController();
    ~VehicleController() override;

    // --- Engine sound (the level sets these four) ---------------------------------------------
    float maxEngineSoundVolume = 0.85f;
    float idleEngineSoundVolume = 0.5f;
    float minEngineSoundPitch = 0.8f;
    float maxEngineSoundPitch = 1.6f;
    Ref<media::AudioSource> engineSound;  ///< the looping engine clip; none: silent

    // --- When input counts ----------------------------------------------------------------------
    /// The driving controls of the screen: input counts only while this object is shown, so a
    /// held key does not move the bus during boarding or before the engine is started. Empty:
    /// input always counts.
    Ref<GameObject> controls;

    // --- Engine and gearbox --------------------------------------------------------------------
    float minEngineRPM = 650;
    float maxEngineRPM = 2500;
    float maxEngineTorque = 1100;  ///< N·m at the top of the curve
    SceneList<float> gearRatios{3.4f, 2.0f, 1.4f, 1.0f, 0.8f};
    float reverseGearRatio = 3.6f;
    float finalDriveRatio = 4.6f;
    float topSpeed = 80;         ///< km/h, the governor's limit
    float reverseTopSpeed = 15;  ///< km/h
    bool autoReverse = true;     ///< holding the brake at a standstill selects reverse

    // --- Brakes and steering -------------------------------------------------------------------
    float brakeTorque = 9000;               ///< N·m per wheel at full brake
    float handbrakeTorque = 20000;          ///< N·m per rear wheel
    float maxSteerAngle = 38;               ///< degrees of the front wheels at a standstill
    float highSpeedSteerAngle = 8;          ///< degrees at highSpeedSteerAngleAtSpeed and above
    float highSpeedSteerAngleAtSpeed = 80;  ///< km/h
    float steerSpeed = 90;                  ///< degrees per second the wheels turn

    // --- Wheels ----------------------------------------------------------------------------------
    float wheelRadius = 0.5f;
    float suspensionRestLength = 0.35f;
    float suspensionStiffness = 40;
    float wheelFriction = 2.2f;

    /// The console's `drive`: held until the next call (0 0 0 lets go).
    void drive(float throttle, float brake, float steer);
    /// Shifts: -1 reverse, 0 neutral, 1.. forward starting in that gear.
    void select_gear(int gear);
    void shift(Direction d);

    // --- What the bus is doing (the console's `vehicle`) ---------------------------------------
    /// Speed along the bus's forward axis, m/s (negative backing up).
    float forward_speed() const { return forward_speed_; }
    float rpm() const { return drivetrain_.rpm(); }
    int gear() const { return drivetrain_.gear(); }
    /// Front wheel angle in degrees, right positive.
    float steer_angle() const { return steer_angle_; }
    /// Metres driven (forward and back) since the scene started.
    double odometer() const { return odometer_; }
    /// Times the bus was put somewhere by game code (its start pose, a stop) rather than driven.
    int placed_count() const { return placed_; }
    int wheel_count() const;
    int wheels_on_ground() const;
    /// Input this frame after the gate: zero while the controls are hidden.
    const DrivingInput& input() const { return input_; }
    /// Whether the driving controls are shown (input counts).
    bool controls_shown() const;
    const Drivetrain& drivetrain() const { return drivetrain_; }
    EngineSoundLevel engine_sound_level() const { return sound_; }

    void awake() override;
    void start() override;
    void late_update() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    static void describe(ClassBuilder<VehicleController>& c);

    /// One frame of `dt` seconds of game time: input to engine force, brakes and steering on the
    /// wheeled body, which keeps them for the physics steps of the next frame.
    void drive_step(float dt);

  private:
    struct Body;  // the wheeled body and the wheel objects, built at start
    DrivetrainSettings settings() const;
    void build_body();
    void gather_input();
    void update_sound();
    void pose_wheels();

    Drivetrain drivetrain_;
    DrivingInput input_;
    DrivingInput console_input_;
    bool console_driving_ = false;
    bool reverse_by_brake_ = false;  // reverse chosen by holding the brake: the pedals swap
    float standstill_brake_time_ = 0;
    float forward_speed_ = 0;
    float steer_angle_ = 0;
    double odometer_ = 0;
    int placed_ = 0;
    EngineSoundLevel sound_;
    std::unique_ptr<Body> body_;
};

/// The live vehicle controllers of `engine`.
std::vector<VehicleController*> live_vehicles(const Engine& engine);
/// Shifts every live bus of `engine` (the gear lever's call).
void shift_buses(Engine& engine, Direction d);

}  // namespace fb::vehicle
