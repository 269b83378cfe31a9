// The driver's geometry, as plain numbers on the ground plane (x, z; y is ignored): where the
// bus is along its route, the pure-pursuit steering toward a point ahead on it, and the speed
// it may go given the bends ahead and the distance left. Owned by the driver; no engine here.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace fb::autoplay {

/// Progress along a route of world points.
class PathTracker {
  public:
    PathTracker() = default;
    explicit PathTracker(std::vector<Vec3> points);

    /// Moves the progress to the route point nearest `position`, searching a window about the
    /// last progress so a route that doubles back is not cut short. Returns the progress (m).
    float update(Vec3 position);
    float progress() const { return progress_; }
    float length() const { return length_; }
    float remaining() const { return length_ - progress_; }
    /// Distance from the route at the last update (m).
    float off_route() const { return off_route_; }
    /// The point `s` metres along the route (clamped to its ends).
    Vec3 point_at(float s) const;
    /// The direction of the route at `s` on the ground (unit length; +z on an empty route).
    Vec3 direction_at(float s) const;
    /// How sharply the route bends at `s` (1/m, right positive), over the metres about it.
    float curvature_at(float s) const;
    /// The sharpest bend (1/m) between `s` and `s + ahead`: turn angle over the length it turns in.
    float max_curvature(float s, float ahead) const;
    bool empty() const { return points_.size() < 2; }
    const std::vector<Vec3>& points() const { return points_; }

  private:
    std::vector<Vec3> points_;
    std::vector<float> along_;  // arc length at each point
    float length_ = 0;
    float progress_ = 0;
    float off_route_ = 0;
};

struct PursuitSettings {
    float wheelbase = 6;               ///< m
    float lookahead_min = 5;           ///< m
    float lookahead_per_speed = 0.6f;  ///< s: lookahead grows with speed
    float lateral_accel = 0.7f;        ///< m/s² in bends a passenger is happy with
    float braking = 1.8f;              ///< m/s² planned for stopping at the end
    float top_speed = 13.9f;           ///< m/s (50 km/h in town)
    float crawl_speed = 2.0f;          ///< m/s the bus may always creep at
};

/// The front wheel angle (degrees, right positive) that puts the bus on an arc through `target`:
/// pure pursuit, curvature 2·x / d² with x the target's offset to the right and d its distance.
float pursuit_wheel_angle(Vec3 position, Vec3 forward, Vec3 target, float wheelbase);

/// The speed to aim for at progress `s`: the top speed, less in bends ahead (v² = a·r) and when
/// the end is near (v² = 2·b·d).
float target_speed(const PathTracker& path, float s, const PursuitSettings& settings);

/// Pedals toward a speed: throttle and brake in [0, 1] from the speed error (m/s).
struct Pedals {
    float throttle = 0, brake = 0;
};
Pedals speed_pedals(float speed, float target);

}  // namespace fb::autoplay
