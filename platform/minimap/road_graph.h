// The road graph of a city: junction and bend points joined by two-way roads, read from a file of
// assets/roads. It answers where the nearest road point to a place is and the shortest way along
// the roads between two places; the route component and the city generator both read it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace fb::minimap {

struct RoadNode {
    std::string id;
    Vec3 position;  ///< world metres; y is the road surface
};

struct Road {
    std::size_t from = 0, to = 0;  ///< node indices
    int lanes = 2;                 ///< lanes in both directions together
    float width = 8;               ///< carriageway width in metres, kerb to kerb
    std::string kind = "street";   ///< "street", "main" or "highway"
};

/// A point on a road: which road, how far along it (0 at `from`, 1 at `to`) and where.
struct RoadPoint {
    std::size_t road = 0;
    float along = 0;
    Vec3 position;
};

class RoadGraph {
  public:
    /// Reads the JSON text of a road graph; on a fault returns nullopt with `error` naming what
    /// is wrong (`source` names the file in it).
    static std::optional<RoadGraph> parse(std::string_view text, const std::string& source,
                                          std::string& error);
    /// Reads assets/roads/<name>.json.
    static std::optional<RoadGraph> load(std::string_view name, std::string& error);

    const std::string& name() const { return name_; }
    const std::vector<RoadNode>& nodes() const { return nodes_; }
    const std::vector<Road>& roads() const { return roads_; }
    /// Node index by id, or nullopt.
    std::optional<std::size_t> find(std::string_view id) const;
    float road_length(std::size_t road) const;

    /// The road point nearest to `p` (measured on the ground plane); nullopt without roads.
    std::optional<RoadPoint> nearest(Vec3 p) const;
    /// The shortest way along the roads from the road point nearest `from` to the one nearest
    /// `to`: its corner points in order, both ends included. Empty without roads; also empty when
    /// the two are on parts of the graph that no road joins.
    std::vector<Vec3> shortest_path(Vec3 from, Vec3 to) const;

  private:
    std::string name_;
    std::vector<RoadNode> nodes_;
    std::vector<Road> roads_;
    std::vector<std::vector<std::size_t>> roads_at_;  // roads meeting at each node
};

/// Length of a polyline.
float path_length(const std::vector<Vec3>& points);
/// Distance from `p` to the polyline on the ground plane (infinite for an empty one).
float distance_to_path(const std::vector<Vec3>& points, Vec3 p);

}  // namespace fb::minimap
