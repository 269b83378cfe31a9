// WheeledBody: a Rigidbody carried on raycast wheels (the bus). Each wheel casts a ray down from
// its suspension point each step; the ray looks past triggers and the vehicle itself. The
// vehicle controller owns one and drives it with engine force, brakes and steering per wheel.
// It is stepped with the physics world, and follows its Rigidbody out of the world and back.
//
// Axes are the chassis object's own: +X right, +Y up, +Z forward. Units: metres, newtons,
// radians (positive steering turns right), seconds.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace fb::physics {

class Rigidbody;

struct WheelSettings {
    Vec3 connection{0, 0, 0};  ///< top of the suspension, in the chassis's own space
    float radius = 0.5f;
    float suspension_rest_length = 0.35f;
    bool steered = false;             ///< a front wheel
    float suspension_stiffness = 40;  ///< per unit of chassis mass
    float damping_compression = 4.0f;
    float damping_relaxation = 5.0f;
    float friction_slip = 2.0f;          ///< grip: larger holds the road harder
    float roll_influence = 0.05f;        ///< 0: no roll from cornering forces
    float max_suspension_travel = 0.3f;  ///< metres
    float max_suspension_force = 1e6f;   ///< newtons (a 12 t bus needs far more than a car)
};

struct WheelState {
    Vec3 position{0, 0, 0};     ///< centre of the wheel (world)
    Quat rotation{1, 0, 0, 0};  ///< steering and spin included (world)
    bool on_ground = false;
    Vec3 contact_point{0, 0, 0};
    float suspension_length = 0;
    float spin = 0;  ///< accumulated rolling angle, radians
    float steering = 0;
};

class WheeledBody {
  public:
    /// Wheels for `chassis`; the vehicle joins the world with the body.
    explicit WheeledBody(Rigidbody& chassis);
    ~WheeledBody();
    WheeledBody(const WheeledBody&) = delete;
    WheeledBody& operator=(const WheeledBody&) = delete;

    /// Adds a wheel; returns its index.
    std::size_t add_wheel(const WheelSettings& settings);
    std::size_t wheel_count() const;

    /// Drive force at the contact (N; negative drives backwards), kept until changed.
    void set_engine_force(std::size_t wheel, float newtons);
    /// Brake force (N, >= 0), kept until changed.
    void set_brake(std::size_t wheel, float newtons);
    /// Steering angle (radians, positive turns right).
    void set_steering(std::size_t wheel, float radians);

    /// The wheel after the last step.
    WheelState wheel(std::size_t index) const;
    std::size_t wheels_on_ground() const;
    /// Speed along the chassis's forward axis (m/s, negative when reversing).
    float forward_speed() const;
    /// The chassis body still exists (its component was not destroyed).
    bool attached() const;
    Rigidbody* chassis() const;

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace fb::physics
