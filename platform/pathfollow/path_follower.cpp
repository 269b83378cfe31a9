/*
 * Moves its object at a set speed along a line of points, taken from the children of a path object
 * or, without one, from a plain list. Each frame gathers the points again, adds to the distance
 * travelled and finds the place from that total, so a path that moves is followed. Without
 * snapping, the object's first position leads into the line.
 */
#include "platform/pathfollow/path_follower.h"

#include <cmath>

#include "platform/core/engine.h"

namespace fb::pathfollow {

void PathFollower::describe(ClassBuilder<PathFollower>& c) {
    c.field("path", &PathFollower::path);
    c.field("points", &PathFollower::points);
    c.field("speed", &PathFollower::speed);
    c.field("loop", &PathFollower::loop);
    c.field("faceAlongPath", &PathFollower::faceAlongPath);
    c.field("snapToStart", &PathFollower::snapToStart);
    c.field("startDistance", &PathFollower::startDistance);
}

std::vector<Vec3> PathFollower::world_points() const {
    std::vector<Vec3> out;
    append_world_points(out);
    return out;
}

void PathFollower::append_world_points(std::vector<Vec3>& out) const {
    if (const GameObject* p = path.get()) {
        // Every point hangs from the same parent: its matrix once, not once a point.
        const glm::mat4 parent = p->transform().world_matrix();
        for (const auto& child : p->children())
            out.push_back(Vec3(parent * glm::vec4(child->transform().local_position(), 1)));
    } else {
        for (std::size_t i = 0; i < points.size(); ++i) out.push_back(points[i]);
    }
}

void PathFollower::begin() {
    begun_ = true;
    distance_ = std::max(0.0f, startDistance);
    lead_in_ = transform().position();
    if (snapToStart) {
        const auto pts = world_points();
        if (!pts.empty()) transform().set_position(pts.front());
        lead_in_ = pts.empty() ? lead_in_ : pts.front();
    }
}

void PathFollower::update() {
    // It begins on its first enabled frame (its fields are all set by then); enabled again
    // later, it goes on from where it stopped.
    if (!begun_) begin();
    if (finished_) return;
    std::vector<Vec3>& pts = points_;  // kept across frames: no allocation a frame
    pts.clear();
    if (!snapToStart) pts.push_back(lead_in_);  // first it goes to the path
    append_world_points(pts);
    // With no path points, or only the lead-in, it waits here and the distance does not grow.
    if (pts.size() == (snapToStart ? 0u : 1u)) return;
    // Repeating the first point makes the way back to it an ordinary segment.
    if (loop && pts.size() > 1) pts.push_back(pts.front());
    distance_ += std::max(0.0f, speed) * engine().delta_time();
    place(pts);
}

void PathFollower::place(const std::vector<Vec3>& pts) {
    float total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) total += glm::length(pts[i] - pts[i - 1]);
    // All points coincide or there is just one; fmod by a zero length would give NaN.
    if (total <= 0) {
        transform().set_position(pts.front());
        finished_ = !loop;
        return;
    }
    float along = distance_;
    if (loop) {
        // The distance keeps growing over the rounds: 25 metres on a loop of 10 places it at 5.
        along = std::fmod(distance_, total);
    } else if (along >= total) {
        along = total;
        finished_ = true;
    }
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const Vec3 seg = pts[i] - pts[i - 1];
        const float len = glm::length(seg);
        // The last segment takes whatever is left, so rounding in the subtractions cannot leave
        // the object unplaced.
        if (along <= len || i + 1 == pts.size()) {
            const float t = len > 0 ? std::min(along / len, 1.0f) : 1.0f;
            transform().set_position(pts[i - 1] + seg * t);
            // A tiny segment gives no dependable direction, so the rotation stays as it was.
            if (faceAlongPath && len > 1e-4f) {
                const Vec3 d = seg / len;
                // Yaw 0 looks along +z and 90 along +x.
                const float yaw = glm::degrees(std::atan2(d.x, d.z));
                // Climbing gives a negative pitch: a d.y of 0.5 becomes -30 degrees. The clamp
                // keeps rounding from pushing asin out of its range.
                const float pitch = -glm::degrees(std::asin(std::clamp(d.y, -1.0f, 1.0f)));
                transform().set_euler_angles({pitch, yaw, 0});
            }
            return;
        }
        along -= len;
    }
}

}  // namespace fb::pathfollow
