// The bus's engine and gearbox as plain numbers: a diesel torque curve over rpm, an automatic
// gearbox with a reverse gear, a slipping clutch at walking pace and a speed governor. The
// vehicle controller owns one and steps it at every physics step; it knows nothing of physics:
// speed in, rpm and the driving force at the wheels out.
#pragma once

#include <vector>

namespace fb::vehicle {

/// What the drivetrain is built from (units in the names: rpm, newton-metres, metres, km/h).
struct DrivetrainSettings {
    float idle_rpm = 650;
    float max_rpm = 2500;
    float peak_torque_nm = 1100;  ///< the top of the torque curve
    std::vector<float> gear_ratios{3.4f, 2.0f, 1.4f, 1.0f, 0.8f};
    float reverse_ratio = 3.6f;
    float final_drive = 4.6f;
    float wheel_radius_m = 0.5f;
    float top_speed_kmh = 80;          ///< the governor's limit going forward
    float reverse_top_speed_kmh = 15;  ///< and in reverse
    float efficiency = 0.85f;          ///< of the driveline, engine to wheels
};

/// The share of the peak torque the engine gives at `rpm` (0 outside idle..max): a diesel's
/// curve, flat across the middle and falling away at both ends.
float torque_share(const DrivetrainSettings& settings, float rpm);

/// Which way the gearbox drives.
enum class Direction { Neutral, Forward, Reverse };

struct DrivetrainOutput {
    float rpm = 0;          ///< engine speed, smoothed as a real engine's inertia would
    float wheel_force = 0;  ///< newtons along the bus's forward axis, summed over driven wheels
    int gear = 0;           ///< -1 reverse, 0 neutral, 1.. the forward gear in use
};

class Drivetrain {
  public:
    explicit Drivetrain(DrivetrainSettings settings = {});
    const DrivetrainSettings& settings() const { return settings_; }
    void set_settings(DrivetrainSettings settings);

    /// Selects the direction; Forward starts in `first_gear` (1-based, clamped to the box).
    void select(Direction d, int first_gear = 1);
    Direction direction() const { return direction_; }
    /// -1 reverse, 0 neutral, 1.. forward gear.
    int gear() const;
    float rpm() const { return rpm_; }
    /// rpm as a share of idle..max, in [0, 1].
    float rpm_share() const;

    /// One step of `dt` seconds at `forward_speed` m/s (negative when rolling backwards) with
    /// the accelerator at `throttle` in [0, 1]. Shifts up and down by itself going forward.
    DrivetrainOutput step(float forward_speed, float throttle, float dt);

  private:
    float ratio() const;  // total reduction, engine to wheel, of the gear in use (0 in neutral)
    DrivetrainSettings settings_;
    Direction direction_ = Direction::Forward;
    int gear_index_ = 0;  // into gear_ratios, going forward
    float rpm_ = 0;
};

/// The four engine-sound fields of the vehicle controller and what they make of the sound.
struct EngineSoundFields {
    float maxVolume = 0.85f;
    float idleVolume = 0.5f;
    float minPitch = 0.8f;
    float maxPitch = 1.6f;
};
struct EngineSoundLevel {
    float volume = 0;  ///< in [0, 1]
    float pitch = 0;   ///< in [0, 4]; 0 is silence
};
/// Volume rises from idle to max with load (throttle and rpm); pitch rises with rpm from the
/// lower of the two pitch fields to the higher, whichever way round a scene sets them. Any
/// value that is not a finite number counts as 0, so the sound is always a number.
EngineSoundLevel engine_sound(const EngineSoundFields& fields, float rpm_share, float throttle);

}  // namespace fb::vehicle
