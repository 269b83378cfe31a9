// LineRibbon: a flat band of constant width through a list of points, lying on the ground (its
// face turned up), for routes on the minimap and guide lines on the road. A component of scene
// objects, created by the scene loader or by code (the minimap display keeps one for the route);
// the window layer builds and draws its mesh. Nothing here touches the GPU.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace fb::media {

struct MeshData;

class LineRibbon : public Component {
  public:
    SceneList<Vec3> positions;  ///< the points, in order
    bool useWorldSpace = true;  ///< false: the points are in the object's own space
    float width = 1;            ///< metres across
    float lift = 0.05f;         ///< raised above the points so it never fights with the road
    Color color{1, 1, 1, 1};
    int layer = 0;  ///< 0 to 31 (layers.h)

    /// Replaces the points (from code, such as a route that was recalculated).
    void set_points(const std::vector<Vec3>& points);
    /// A key of everything the mesh is made from (points, width, lift, pose when local): the
    /// renderer rebuilds the mesh only when it changes.
    std::uint64_t shape_key() const;
    /// The band in world space: two vertices per point, mitred at the corners (never wider than
    /// twice the width, so a hairpin does not spike); nothing for fewer than two distinct points.
    void build_mesh(MeshData& out) const;

    static void describe(ClassBuilder<LineRibbon>& c);
};

}  // namespace fb::media
