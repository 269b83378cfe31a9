/*
 * Turns road speed and throttle into engine rpm, a gear and a force at the wheels. A step converts
 * speed to wheel rpm, lets a forward gear shift to suit it, picks a target rpm, reads the torque
 * curve there and fades the force near the speed limit. Between steps the object keeps its
 * settings, direction, gear index and smoothed rpm. The sound function stands apart and keeps no
 * state.
 */
#include "platform/vehicle/drivetrain.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace fb::vehicle {

namespace {

// A diesel's torque over the rpm range (share of idle..max, share of peak torque).
struct CurvePoint {
    float at, share;
};
// `at` must rise strictly from 0 to 1: torque_share() takes the first point at or past its value
// and divides by the gap before it.
constexpr CurvePoint kCurve[] = {{0.0f, 0.62f}, {0.2f, 0.92f},  {0.35f, 1.0f},
                                 {0.65f, 1.0f}, {0.85f, 0.88f}, {1.0f, 0.7f}};

// Automatic shifts, as shares of the rpm range: far enough apart that a shift never undoes
// itself (after an up-shift the rpm falls by the ratio step, well above the down point).
constexpr float kShiftUp = 0.85f;
constexpr float kShiftDown = 0.25f;
// The clutch slips at walking pace: the engine holds this share of its range under throttle.
constexpr float kClutchShare = 0.45f;
// How fast the engine's rpm follows its target (per second): its inertia.
constexpr float kRpmFollow = 6.0f;

float finite_or(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

// With idle 650 and max 2500, 1000 rpm lies 0.189 into the range and gives about 0.90. At or below
// idle the first share, 0.62, holds.
float torque_share(const DrivetrainSettings& settings, float rpm) {
    const float range = settings.max_rpm - settings.idle_rpm;
    if (!(range > 0) || !std::isfinite(rpm)) return 0;
    const float f = (rpm - settings.idle_rpm) / range;
    if (f > 1.0f) return 0;  // the limiter
    if (f <= 0.0f) return kCurve[0].share;
    for (std::size_t i = 1; i < std::size(kCurve); ++i) {
        if (f <= kCurve[i].at) {
            const float t = (f - kCurve[i - 1].at) / (kCurve[i].at - kCurve[i - 1].at);
            return kCurve[i - 1].share + t * (kCurve[i].share - kCurve[i - 1].share);
        }
    }
    return kCurve[std::size(kCurve) - 1].share;
}

Drivetrain::Drivetrain(DrivetrainSettings settings) {
    set_settings(std::move(settings));
    rpm_ = settings_.idle_rpm;
}

// The floors keep the wheel radius and the rpm range above zero, since both are divisors later.
// rpm_ is left to glide into a new range.
void Drivetrain::set_settings(DrivetrainSettings settings) {
    settings_ = std::move(settings);
    if (settings_.gear_ratios.empty()) settings_.gear_ratios = {1.0f};
    settings_.wheel_radius_m = std::max(settings_.wheel_radius_m, 0.05f);
    settings_.max_rpm = std::max(settings_.max_rpm, settings_.idle_rpm + 1);
    gear_index_ = std::clamp(gear_index_, 0, static_cast<int>(settings_.gear_ratios.size()) - 1);
}

void Drivetrain::select(Direction d, int first_gear) {
    direction_ = d;
    if (d == Direction::Forward)
        gear_index_ = std::clamp(first_gear - 1, 0, static_cast<int>(settings_.gear_ratios.size()) - 1);
}

int Drivetrain::gear() const {
    switch (direction_) {
        case Direction::Reverse:
            return -1;
        case Direction::Neutral:
            return 0;
        case Direction::Forward:
            return gear_index_ + 1;
    }
    return 0;
}

float Drivetrain::rpm_share() const {
    return std::clamp((rpm_ - settings_.idle_rpm) / (settings_.max_rpm - settings_.idle_rpm), 0.0f, 1.0f);
}

float Drivetrain::ratio() const {
    switch (direction_) {
        case Direction::Reverse:
            return settings_.reverse_ratio * settings_.final_drive;
        case Direction::Neutral:
            return 0;
        case Direction::Forward:
            return settings_.gear_ratios[static_cast<std::size_t>(gear_index_)] * settings_.final_drive;
    }
    return 0;
}

DrivetrainOutput Drivetrain::step(float forward_speed, float throttle, float dt) {
    forward_speed = finite_or(forward_speed, 0);
    throttle = std::clamp(finite_or(throttle, 0), 0.0f, 1.0f);
    dt = std::max(finite_or(dt, 0), 0.0f);
    const float range = settings_.max_rpm - settings_.idle_rpm;
    // At 10 m/s on 0.5 m wheels this is about 191 rpm. With the default ratios first gear would
    // need 2987 engine rpm, so second takes over at 1757.
    const float wheel_rpm =
        std::abs(forward_speed) / (2 * std::numbers::pi_v<float> * settings_.wheel_radius_m) * 60;

    if (direction_ == Direction::Forward) {
        const int top = static_cast<int>(settings_.gear_ratios.size()) - 1;
        // By default these are 2222.5 and 1112.5 rpm. The widest step, 3.4 to 2.0, drops 2222.5 to
        // about 1307, still above the lower point. ratio() follows gear_index_, so one step can
        // pass several gears.
        const float up = settings_.idle_rpm + kShiftUp * range;
        const float down = settings_.idle_rpm + kShiftDown * range;
        while (gear_index_ < top && wheel_rpm * ratio() > up) ++gear_index_;
        while (gear_index_ > 0 && wheel_rpm * ratio() < down) --gear_index_;
    }

    float target;
    if (direction_ == Direction::Neutral) {
        target = settings_.idle_rpm + throttle * range;  // revs freely
    } else {
        const float clutch = settings_.idle_rpm + throttle * kClutchShare * range;
        // From rest at full throttle the default engine holds 1482.5 rpm, at the curve's peak,
        // until the wheels would turn it faster.
        target = std::max(wheel_rpm * ratio(), clutch);
    }
    target = std::min(target, settings_.max_rpm * 1.05f);

    DrivetrainOutput out;
    if (direction_ != Direction::Neutral) {
        // Torque is read at the target, not at the smoothed rpm_, so the force answers the pedal
        // at once.
        const float torque = torque_share(settings_, target) * settings_.peak_torque_nm * throttle;
        float force = torque * ratio() * settings_.efficiency / settings_.wheel_radius_m;
        // The governor: the force fades out over the last few km/h below the limit.
        const bool reverse = direction_ == Direction::Reverse;
        const float limit = (reverse ? settings_.reverse_top_speed_kmh : settings_.top_speed_kmh) / 3.6f;
        const float along = reverse ? -forward_speed : forward_speed;
        // For 80 km/h the fade is 0.74 m/s wide, so 22 m/s leaves about 30% of the force. The
        // constant keeps the divisor above zero at a limit of 0.
        const float fade = 0.02f * limit + 0.3f;
        force *= std::clamp((limit - along) / fade, 0.0f, 1.0f);
        out.wheel_force = reverse ? -force : force;
    }
    // A step of 0.02 s closes 12% of the gap; the cap stops a long step from overshooting.
    rpm_ += (target - rpm_) * std::min(1.0f, dt * kRpmFollow);
    out.rpm = rpm_;
    out.gear = gear();
    return out;
}

EngineSoundLevel engine_sound(const EngineSoundFields& f, float rpm_share, float throttle) {
    const float max_volume = finite_or(f.maxVolume, 0);
    const float idle_volume = finite_or(f.idleVolume, 0);
    const float a = finite_or(f.minPitch, 0), b = finite_or(f.maxPitch, 0);
    const float share = std::clamp(finite_or(rpm_share, 0), 0.0f, 1.0f);
    const float load = std::clamp(0.6f * finite_or(throttle, 0) + 0.4f * share, 0.0f, 1.0f);
    EngineSoundLevel out;
    out.volume = std::clamp(idle_volume + (max_volume - idle_volume) * load, 0.0f, 1.0f);
    const float low = std::min(a, b), high = std::max(a, b);
    out.pitch = std::clamp(low + (high - low) * share, 0.0f, 4.0f);
    return out;
}

}  // namespace fb::vehicle
