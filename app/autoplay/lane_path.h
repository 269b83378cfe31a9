// The way a bus driver takes along a route over the road graph, as plain geometry on the ground
// plane (x, z): a route that sets off the way the bus faces (round the block rather than a
// turn in the street), and the line through the right-hand lane the driver steers along, with
// its corners rounded to what a bus can turn. Owned by the driver; no engine here.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace fb::minimap {
class RoadGraph;
}

namespace fb::autoplay {

/// The shortest way along the roads from `position` to the road point nearest `destination`
/// that starts the way `forward` points: when the destination lies behind, it goes on to the
/// next junction and round from there instead of turning in the street. A junction nearer than
/// `turn_room` metres is crossed straight over where a road goes on. Corner points in order,
/// both ends included; empty when no such way exists.
std::vector<Vec3> forward_route(const minimap::RoadGraph& graph, Vec3 position, Vec3 forward,
                                Vec3 destination, float turn_room = 0);

/// The bus as the line through a corner needs it (m): half its width, its body ahead of and
/// behind the rear axle it turns about, and the tightest circle that axle takes.
struct BusShape {
    float half_width = 1.3f;
    float front = 8.6f, back = 3.4f;
    float min_radius = 8.5f;
};

struct LaneSettings {
    float keep_right = 2;   ///< m right of the centre line: the middle of the right-hand lane
    float approach = 30;    ///< m over which the line moves across before and after a corner
    float end_keep = 0.5f;  ///< m right of the centre where it pulls up at the end
    float spacing = 1;      ///< m between the points of an arc
    float overhang = 0.4f;  ///< m the body may swing out over the kerb in a corner
};

/// Where the rear axle's line crosses a square corner: m right of the centre on the road in and
/// on the road out, and the arc's radius between. A long bus swings wide: into a right-hand
/// corner from near the middle, out of a left-hand one near the middle, its body clear of the
/// inner kerb and swinging out no farther than `overhang` over the outer one.
struct CornerLine {
    float in = 2, out = 2, radius = 12;
};
CornerLine corner_line(bool right_turn, float width_in, float width_out, const BusShape& bus,
                       const LaneSettings& settings = {});

/// The line through the right-hand lane along a route's centre-line corners (ends included):
/// kept `keep_right` to the right of the centre, moved across as `corner_line` says before
/// and after each corner, every corner rounded with an arc, ending `end_keep` right of the last
/// point. `widths` holds the width of each road piece (kerb to kerb; missing ones are 8 m).
std::vector<Vec3> lane_path(const std::vector<Vec3>& corners, const std::vector<float>& widths,
                            const BusShape& bus, const LaneSettings& settings = {});

}  // namespace fb::autoplay
