/*
 * Follows a polyline route on the ground plane and turns the bus's place on it into a wheel angle,
 * a speed and pedal values. PathTracker measures the route once by distance, then `update`
 * projects the bus onto it and remembers the progress, from which the next search starts. The
 * other queries take a distance `s` along the route and leave that state alone. `target_speed`
 * reads bends and remaining length from the tracker, and `speed_pedals` works towards a given
 * speed.
 */
#include "app/autoplay/pursuit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fb::autoplay {

namespace {

Vec2 flat(Vec3 p) {
    return {p.x, p.z};
}

// How far back and ahead of the last progress the nearest point is looked for (m).
constexpr float kSearchBack = 5, kSearchAhead = 40;

}  // namespace

PathTracker::PathTracker(std::vector<Vec3> points) : points_(std::move(points)) {
    along_.assign(points_.size(), 0);
    for (std::size_t i = 1; i < points_.size(); ++i)
        along_[i] = along_[i - 1] + glm::distance(flat(points_[i]), flat(points_[i - 1]));
    length_ = along_.empty() ? 0 : along_.back();
}

float PathTracker::update(Vec3 position) {
    if (empty()) return 0;
    const Vec2 p = flat(position);
    float best = std::numeric_limits<float>::max(), best_s = progress_;
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        // Searching only around the last progress keeps the bus from jumping to another stretch
        // where the route passes close to itself. A piece is skipped only when it lies wholly
        // outside the window.
        if (along_[i + 1] < progress_ - kSearchBack || along_[i] > progress_ + kSearchAhead)
            continue;
        const Vec2 a = flat(points_[i]), b = flat(points_[i + 1]);
        const Vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // Clamping keeps the projection on the piece; a repeated point has no length and would
        // otherwise divide by zero.
        const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::distance(p, a + ab * t);
        if (d < best) {
            best = d;
            best_s = along_[i] + t * (along_[i + 1] - along_[i]);
        }
    }
    progress_ = best_s;
    off_route_ = best;
    return progress_;
}

Vec3 PathTracker::point_at(float s) const {
    if (points_.empty()) return Vec3(0);
    if (s <= 0) return points_.front();
    for (std::size_t i = 0; i + 1 < points_.size(); ++i)
        if (s <= along_[i + 1]) {
            const float seg = along_[i + 1] - along_[i];
            const float t = seg > 0 ? (s - along_[i]) / seg : 0;
            return points_[i] + (points_[i + 1] - points_[i]) * t;
        }
    return points_.back();
}

Vec3 PathTracker::direction_at(float s) const {
    const Vec3 d =
        point_at(std::min(s, length_ - 0.5f) + 0.5f) - point_at(std::max(s, 0.5f) - 0.5f);
    const float len = std::hypot(d.x, d.z);
    return len > 1e-4f ? Vec3(d.x / len, 0, d.z / len) : Vec3(0, 0, 1);
}

float PathTracker::curvature_at(float s) const {
    constexpr float kSpan = 2;
    const Vec3 a = direction_at(s - kSpan), b = direction_at(s + kSpan);
    // The turn from a to b, right positive (forward +z has right +x).
    const float turn = std::atan2(b.x * a.z - b.z * a.x, b.x * a.x + b.z * a.z);
    return turn / (2 * kSpan);
}

float PathTracker::max_curvature(float s, float ahead) const {
    float worst = 0;
    for (std::size_t i = 1; i + 1 < points_.size(); ++i) {
        if (along_[i] < s || along_[i] > s + ahead) continue;
        const Vec2 in = flat(points_[i]) - flat(points_[i - 1]);
        const Vec2 out = flat(points_[i + 1]) - flat(points_[i]);
        const float li = glm::length(in), lo = glm::length(out);
        if (li < 1e-3f || lo < 1e-3f) continue;
        // Rounding can push the cosine just past 1, where acos gives NaN.
        const float c = std::clamp(glm::dot(in, out) / (li * lo), -1.0f, 1.0f);
        const float turn = std::acos(c);
        // The bus takes the corner over about half of each neighbouring piece, at most 10 m.
        const float span = std::min(li, 20.0f) * 0.5f + std::min(lo, 20.0f) * 0.5f;
        worst = std::max(worst, turn / std::max(span, 1.0f));
    }
    return worst;
}

// Steers along the circle that leaves along `forward` and passes through the target, curvature 2x
// / distance². A target 4 m right and 8 m ahead gives 8 / 80 = 0.1. Positive degrees turn right.
float pursuit_wheel_angle(Vec3 position, Vec3 forward, Vec3 target, float wheelbase) {
    const Vec2 f = glm::normalize(flat(forward) + Vec2(1e-6f, 0));
    const Vec2 right{f.y, -f.x};  // forward +z has right +x, as the bus's own axes
    const Vec2 d = flat(target) - flat(position);
    const float dist2 = std::max(glm::dot(d, d), 1.0f);
    const float x = glm::dot(d, right);
    float curvature = 2 * x / dist2;
    if (glm::dot(d, f) < 0) curvature = x >= 0 ? 0.5f : -0.5f;  // behind: turn hard toward it
    return std::atan(curvature * wheelbase) * 180.0f / 3.14159265f;
}

float target_speed(const PathTracker& path, float s, const PursuitSettings& k) {
    float v = k.top_speed;
    // Bends within the distance it takes to slow down from top speed.
    const float look = k.top_speed * k.top_speed / (2 * k.braking) + 10;
    for (float at = 0; at < look; at += 5) {
        const float kappa = path.max_curvature(s + at, 5);
        if (kappa <= 1e-4f) continue;
        const float bend = std::sqrt(k.lateral_accel / kappa);
        // Slowing for a bend `at` metres ahead may start later.
        v = std::min(v, std::sqrt(bend * bend + 2 * k.braking * at));
    }
    const float left = std::max(path.length() - s, 0.0f);
    v = std::min(v, std::sqrt(2 * k.braking * left));
    // Bends never push the speed below the crawl, but the floor shrinks with the last metres so
    // the target reaches zero at the end.
    return std::max(v, std::min(k.crawl_speed, left));
}

// Sets at most one pedal: 1 m/s too slow gives 0.6 throttle, while up to 0.2 too fast just coasts,
// which avoids flickering between the two.
Pedals speed_pedals(float speed, float target) {
    const float error = target - speed;
    Pedals p;
    if (error > 0)
        p.throttle = std::clamp(error * 0.6f, 0.0f, 1.0f);
    else if (error < -0.2f)
        p.brake = std::clamp(-error * 0.8f, 0.0f, 1.0f);
    return p;
}

}  // namespace fb::autoplay
