// Lines of sight for the driving cameras: where a straight line from the point a camera looks
// at out to the camera first meets solid scenery. An installed query answers first (tests, a
// tool); then the physics world's ray when the scene's scenery has colliders; otherwise the
// scenery's drawn boxes (the MeshRenderers on the blocking layers, gathered into a coarse grid
// and gathered again every couple of seconds). Used by ChaseCamera.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace fb {
class Engine;
class GameObject;
}  // namespace fb

namespace fb::cameras {

/// Distance from `from` along the line to `to` where it first meets something solid, or nullopt
/// when the line is clear. Nothing below `ignore` (the followed vehicle) blocks.
using SightQuery = std::optional<float> (*)(Engine& engine, Vec3 from, Vec3 to,
                                            const GameObject* ignore);

/// Installs a query that answers before the physics world and the boxes (nullptr removes it).
/// Process-wide.
void set_sight_query(SightQuery query);
SightQuery sight_query();

/// The scenery-box answer: boxes of the MeshRenderers on the layers of `layer_mask`.
class SceneryBoxes {
  public:
    /// Gathers the boxes again when `refresh_seconds` of game time have passed since the last
    /// time, on first use, or when the followed object changed, leaving out everything below
    /// `ignore` and below `self`.
    void refresh_if_due(Engine& engine, int layer_mask, const GameObject* ignore,
                        const GameObject* self, double refresh_seconds = 2.0);
    /// Nearest hit along from→to, as a distance from `from`.
    std::optional<float> first_hit(Vec3 from, Vec3 to) const;
    std::size_t size() const { return boxes_.size(); }

  private:
    struct Box {
        Vec3 lo, hi;
    };
    static constexpr float kCell = 16;
    std::vector<Box> boxes_;
    // Box indices by grid cell (x, z), sorted by cell key for a binary search.
    std::vector<std::pair<std::int64_t, std::uint32_t>> cells_;
    double gathered_at_ = -1;
    const GameObject* ignored_ = nullptr;  // the followed object the boxes leave out
};

}  // namespace fb::cameras
