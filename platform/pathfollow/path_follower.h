// PathFollower: moves its object along a path at a steady speed while it is enabled (a gate
// swinging open, a car driving by). The path is the children of `path` in order, or the world
// points of `points` when no path object is set. Created by the scene loader with its object.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace fb::pathfollow {

class PathFollower : public Behaviour {
  public:
    Ref<GameObject> path;       ///< its children are the points, in order
    SceneList<Vec3> points;     ///< world points, used when `path` is empty
    float speed = 5;            ///< metres per second of game time
    bool loop = false;          ///< go on from the last point back to the first
    bool faceAlongPath = true;  ///< turn the object to face where it is going
    bool snapToStart = true;    ///< put the object on the first point when it first moves
    float startDistance = 0;    ///< metres along the path where it starts (cars spaced on a loop)

    /// Metres travelled along the path since it was first enabled.
    float distance() const { return distance_; }
    /// Reached the last point of a path that does not loop.
    bool finished() const { return finished_; }
    /// The path's points in world space, as the follower reads them now.
    std::vector<Vec3> world_points() const;

    void update() override;
    static void describe(ClassBuilder<PathFollower>& c);

  private:
    void begin();
    void append_world_points(std::vector<Vec3>& out) const;
    void place(const std::vector<Vec3>& pts);

    bool begun_ = false;
    bool finished_ = false;
    float distance_ = 0;
    Vec3 lead_in_{0, 0, 0};  // where the object was when it began, if it did not snap
    std::vector<Vec3> points_;  // this frame's points, storage kept across frames
};

}  // namespace fb::pathfollow
