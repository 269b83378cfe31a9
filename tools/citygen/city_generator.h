// The city generator: builds the city of the gameplay scene from the road graph (streets with
// their markings, junctions with crossings, pavements, blocks of buildings, trees, street lights,
// bus stops, the toll plaza, the fuel station, parked cars and the land to the horizon) and the
// textures it is painted with. Everything comes out as files under assets/, the same bytes for
// the same graph, so the committed city can be checked against a fresh run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/minimap/road_graph.h"

namespace fb::citygen {

struct Options {
    /// Static box colliders on the ground, kerbs, buildings and solid props.
    bool colliders = true;
};

/// A footprint on the ground that the player can see as solid (buildings, booths, kiosks).
struct Footprint {
    std::string name;
    Vec2 centre;  ///< x, z
    Vec2 half;    ///< half sizes along x and z (axis-aligned)
};

struct City {
    /// File contents by path under assets/ ("templates/city.json", "textures/city_road2.png").
    std::map<std::string, std::string> files;
    std::vector<Footprint> solids;
};

/// The whole city for `graph`.
City generate_city(const minimap::RoadGraph& graph, const Options& options);

}  // namespace fb::citygen
