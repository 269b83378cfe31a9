// Sections:
//   Numbers and colours      repeatable random numbers, palettes, rounding for stable files
//   Scene-data helpers       objects, mesh renderers, instances of the prop templates
//   Streets                  carriageways, junctions, crossings, bends
//   Blocks                   pavements, buildings with roofs and shops, parks, the car park
//   Street furniture         trees, lights, bus stops along the streets
//   Highway                  toll plaza with lifting barriers, fuel station, verges
//   Land                     grass to the horizon and hills in the fog
#include "tools/citygen/city_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>

#include "tools/citygen/city_textures.h"

namespace fb::citygen {

namespace {

using J = nlohmann::ordered_json;
using minimap::Road;
using minimap::RoadGraph;

// ---------------------------------------------------------------------------------------------
// Numbers and colours

/// splitmix64: the same numbers on every machine (the standard distributions are not).
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // The state steps by a fixed odd constant and wraps at 64 bits, which is well defined for
        // unsigned numbers, so all 2^64 states come round before one repeats. The lines below only
        // scramble a copy; the state itself is not mixed.
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    float uniform(float lo, float hi) {
        // The top 24 bits of the draw are kept because a float holds a 24-bit whole number
        // exactly. Dividing by 2^24 gives a fraction from 0 up to just under 1, so hi itself can
        // be reached only by rounding.
        return lo + (hi - lo) * static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24);
    }
    int between(int lo, int hi) {  // inclusive
        // Needs hi >= lo: the remainder is taken by the number of values in the range, which must
        // not be zero. For between(2, 3) the span is 2, the remainder 0 or 1, and the result 2 or
        // 3.
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // N is deduced from the array, so the list's length takes part in the choice. The result
    // refers into the array, which has to outlive its use.
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[next() % N];
    }

  private:
    // Each draw moves this on, so adding, dropping or reordering a draw changes what later code
    // using the same generator gets, and with it the generated scene file.
    std::uint64_t state_;
};

// Rounds to hundredths, halves away from zero, so the scene file holds short numbers and tiny
// float differences rarely reach it. Detail finer than 0.01 is lost: 0.7071 is written as 0.71. A
// value such as -0.001 rounds to negative zero, which compares equal to 0 and is replaced by plain
// 0.
double r2(double v) {
    const double r = std::round(v * 100.0) / 100.0;
    return r == 0 ? 0.0 : r;  // never "-0"
}
J vec(double x, double y, double z) {
    return J::array({r2(x), r2(y), r2(z)});
}

// Palettes are drawn from with pick, whose remainder depends on the list's length. Adding or
// removing an entry can therefore change choices throughout the city, not just where the new
// colour appears.
const char* const kWalls[] = {"#ecd9b8", "#dba882", "#cc7e66", "#f1e7d3", "#aac8dc",
                              "#dcc57c", "#b9cca9", "#e5b9a2", "#c3c7cb", "#f3d1aa",
                              "#a2b7ca", "#e8e1cf", "#d4a0a8", "#9fc4b6"};
const char* const kRoofs[] = {"#5b5f66", "#6e4a3a", "#4d5560", "#7a3b2e", "#606a5a"};
const char* const kShops[] = {"#d8342c", "#2f7de1", "#2e9d5b", "#f2a52c", "#8e44ad", "#16a2a8"};
const char* const kLeaves[] = {"#4f9a3c", "#5da845", "#3f8a3a", "#73b34c", "#4c8f52", "#8bb543"};
const char* const kCars[] = {"#c0392b", "#2f6fd0", "#f1f1ee", "#2b2e33",
                             "#e0a526", "#7f8c8d", "#27ae60", "#8e2c48"};
const char* const kShirts[] = {"#e67e22", "#2980b9", "#c0392b", "#27ae60",
                               "#f1c40f", "#8e44ad", "#ecf0f1", "#16a085"};
const char* const kTrousers[] = {"#34495e", "#2c3e50", "#5d4037", "#7f8c8d", "#1f3a5f"};
const char* const kFacades[] = {"city_facade_a", "city_facade_b", "city_facade_c"};

// Also the y at which things on a pavement are placed. The slabs are this thick and centred at
// half of it, so they reach from y = 0 to the kerb's top.
constexpr float kKerb = 0.15f;     // pavements stand this much above the road
// Blocks, parks and the car park inset their kerb lines by this on all four sides before placing
// anything, and the strips outside the grid are this wide.
constexpr float kPavement = 4.0f;  // kerb to building line
constexpr float kFloor = 3.3f;     // storey height

// ---------------------------------------------------------------------------------------------
// Scene-data helpers

J object(const std::string& name, Vec3 pos, float yaw = 0, Vec3 scale = Vec3(1)) {
    // The JSON type keeps keys in the order they are assigned, so the order of these lines is the
    // order in the written file. The rotation and scale are written only when they differ from 0
    // and 1. Only a turn about y can be passed in; a part that tilts sets "euler" itself
    // afterwards.
    J o;
    o["name"] = name;
    o["position"] = vec(pos.x, pos.y, pos.z);
    if (yaw != 0) o["euler"] = vec(0, yaw, 0);
    if (scale != Vec3(1)) o["scale"] = vec(scale.x, scale.y, scale.z);
    return o;
}

J renderer(const std::string& mesh, const std::string& colour, const std::string& texture = "",
           Vec2 tiling = Vec2(1)) {
    J r;
    r["class"] = "MeshRenderer";
    r["mesh"] = mesh;
    r["color"] = colour;
    // Tiling is written only together with a texture; given for a plain coloured mesh, it is
    // dropped.
    if (!texture.empty()) {
        r["texture"] = texture;
        r["textureScale"] = J::array({r2(tiling.x), r2(tiling.y)});
    }
    return r;
}

J box_collider() {
    // A unit box in the object's own space, so the object's scale gives it its size. The land's
    // floor, scaled to 4000 by 1 by 4000, becomes a slab 1 m thick this way.
    return J{{"class", "BoxCollider"}, {"center", vec(0, 0, 0)}, {"size", vec(1, 1, 1)}};
}

/// A shape: one object with one renderer.
J shape(const std::string& name, const std::string& mesh, Vec3 pos, Vec3 scale,
        const std::string& colour, const std::string& texture = "", Vec2 tiling = Vec2(1),
        float yaw = 0) {
    J o = object(name, pos, yaw, scale);
    // An array even for a single renderer, so that a collider can be appended to it later.
    o["components"] = J::array({renderer(mesh, colour, texture, tiling)});
    return o;
}

J instance(const std::string& name, const std::string& templ, Vec3 pos, float yaw = 0,
           Vec3 scale = Vec3(1)) {
    J o = object(name, pos, yaw, scale);
    o["template"] = templ;
    return o;
}

// Here the components are keyed by class name, not listed in an array as in object data. Missing
// levels are created on the way, so calls for different paths add up, and a misspelt path adds a
// new entry without any error.
void set_colour(J& inst, const std::string& path, const std::string& colour) {
    inst["overrides"][path]["components"]["MeshRenderer"]["color"] = colour;
}

/// A group of scenery that never moves, drawn merged into a few large meshes.
J batched(J group) {
    // This replaces the component list rather than adding to it, so it is meant for groups that
    // have no components of their own; a shape passed in would lose its renderer.
    group["components"] = J::array({J{{"class", "StaticBatch"}}});
    return group;
}

// No position is written, so children are given in the coordinates of whatever the group is placed
// in. For the street groups those are world coordinates.
J group(const std::string& name) {
    J g;
    g["name"] = name;
    g["children"] = J::array();
    return g;
}

// Degrees from +z towards +x: (0, 1) gives 0, (1, 0) gives 90 and (0, -1) gives 180. The length of
// dir does not matter, so callers may pass an unnormalised or negated direction.
float yaw_of(Vec2 dir) {
    return glm::degrees(std::atan2(dir.x, dir.y));
}

Vec2 flat(Vec3 p) {
    return {p.x, p.z};
}

/// A world point in a frame with its origin at `o`, `along` its x axis and `out` its z axis.
struct Frame {
    // The axes are taken to be unit length and at right angles, with along = (out.y, -out.x). Then
    // an object turned by yaw() has its own x on `along` and its own z on `out`. Swapping the sign
    // of one axis alone would mirror positions against the objects placed there.
    Vec2 o, along, out;
    Vec2 at(float a, float n) const { return o + along * a + out * n; }
    float yaw() const { return yaw_of(out); }
};

// ---------------------------------------------------------------------------------------------

class Builder {
  public:
    // The graph and options are held by reference and must outlive the builder. The seed is fixed,
    // so the same graph and options give the same city on each run.
    Builder(const RoadGraph& g, const Options& options)
        : g_(g), options_(options), rng_(20261224) {}

    // Meant to be called once per builder: it appends to the block, stop and footprint lists and
    // moves the footprints out at the end.
    City build();

  private:
    struct Block {
        // Already moved in from the street centre lines by half of each street's width, so the
        // rectangle covers pavement and plots but no carriageway.
        float x0, x1, z0, z1;  // kerb lines
        // blocks() builds its list of sides in this same order and reads these flags by position.
        // South is the low z side, west the low x side.
        bool main_side[4];     // S, N, W, E face a main road
        int i, j;              // grid cell
        float downtown;        // 1 at the centre, 0 at the edge
    };

    float half_width_at(std::size_t node) const;
    /// A node where streets meet (or a corner of the grid): a square of plain asphalt.
    bool is_junction(std::size_t node) const {
        // A grid corner has only two streets but still gets a square, because its id starts with
        // J. Another node with two roads is treated as a bend, and one with a single road as
        // neither.
        return degree(node) >= 3 || (degree(node) == 2 && g_.nodes()[node].id[0] == 'J');
    }
    std::size_t degree(std::size_t node) const;
    std::optional<std::size_t> road_between(std::size_t a, std::size_t b) const;

    void streets(J& out);
    void find_blocks();
    void blocks(J& out);
    void building(J& out, const std::string& name, const Frame& f, float a0, float w, float d,
                  int floors, bool shop, bool house);
    void park(J& out, const Block& b);
    void car_park(J& out, const Block& b);
    void outer_pavements(J& out);
    /// The widest road at `node` that leads out of the grid (0 when none does).
    float leaving_width(std::size_t node) const {
        float w = 0;
        for (const Road& r : g_.roads()) {
            if (r.from != node && r.to != node) continue;
            const std::size_t other = r.from == node ? r.to : r.from;
            const auto& id = g_.nodes()[other].id;
            // Grid nodes are known by a three-character id starting with J; a road to a node with
            // another id counts as leaving. This is the same test find_blocks uses, so the two
            // must change together.
            if (id.size() != 3 || id[0] != 'J') w = std::max(w, r.width);
        }
        return w;
    }
    void street_furniture(J& trees, J& lights, J& stops);
    void highway(J& out);
    void traffic(J& out);
    /// The toll plaza stands on the longest highway road, the fuel station before it; returns
    /// that road's length (0 without a highway) and marks where the plaza is.
    float find_toll_road() {
        // The comparison is strict, so of equally long highways the first one wins. Nothing here
        // is random and no list grows, so it can be called twice: build() needs plaza_ before the
        // lights are placed, and highway() needs the length.
        float longest = 0;
        for (std::size_t k = 0; k < g_.roads().size(); ++k)
            if (g_.roads()[k].kind == "highway" && g_.road_length(k) > longest) {
                longest = g_.road_length(k);
                toll_road_ = k;
            }
        if (longest > 0) {
            const Road& r = g_.roads()[toll_road_];
            const Vec2 a = flat(g_.nodes()[r.from].position), b = flat(g_.nodes()[r.to].position);
            // highway() places the plaza at the same 0.55 of the road. If the two factors differ,
            // the gap in the street lights no longer lies round the plaza.
            plaza_ = a + (b - a) * 0.55f;
        }
        return longest;
    }
    void land(J& out);
    /// Adds a static box collider the size of the shape when colliders are asked for.
    J collide(J o) const {
        if (options_.colliders) o["components"].push_back(box_collider());
        return o;
    }
    // Records a ground rectangle by its middle and half sizes in world x and z. This happens
    // whether or not colliders are asked for, so the list can be used to check the plan without
    // them.
    void solid(const std::string& name, Vec2 centre, Vec2 half) {
        solids_.push_back({name, centre, half});
    }
    // The answer is meaningful only after the first loop of street_furniture has filled stops_;
    // until then it is false for any point.
    bool near_stop(Vec2 p, float r) const {
        return std::any_of(stops_.begin(), stops_.end(),
                           [&](Vec2 s) { return glm::length(s - p) < r; });
    }

    // A reference, not a copy; the same holds for the options below.
    const RoadGraph& g_;
    const Options& options_;
    // Shared by buildings, parks, bus stops, trees, the fuel station and traffic in the order
    // build() calls them, so an extra draw in one shifts the ones after it. The land uses
    // generators of its own.
    Random rng_;
    // Sorted and without duplicates, filled by find_blocks. The outer pavements and the land read
    // their first and last entries, so find_blocks has to run before them.
    std::vector<float> xs_, zs_;     // grid lines
    // Stored column by column: the node at (i, j) is at i * zs_.size() + j. npos marks a crossing
    // of grid lines where no junction stands.
    std::vector<std::size_t> grid_;  // node index by (i, j), or npos
    std::vector<Block> blocks_;
    std::vector<Vec2> stops_;
    std::vector<Footprint> solids_;
    // Means something only after find_toll_road has returned more than 0; without a highway it
    // stays 0, which is also a valid road index.
    std::size_t toll_road_ = 0;
    // Empty when there is no highway, which leaves out the distance check for street lights.
    std::optional<Vec2> plaza_;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

std::size_t Builder::degree(std::size_t node) const {
    std::size_t n = 0;
    // Each comparison adds 0 or 1, so a road from a node to itself would count twice, once for
    // each end.
    for (const Road& r : g_.roads()) n += (r.from == node) + (r.to == node);
    return n;
}

float Builder::half_width_at(std::size_t node) const {
    // The widest road decides, so a junction's square covers the carriageway of each road that
    // meets there. A node without roads gives 0.
    float w = 0;
    for (const Road& r : g_.roads())
        if (r.from == node || r.to == node) w = std::max(w, r.width);
    return w / 2;
}

std::optional<std::size_t> Builder::road_between(std::size_t a, std::size_t b) const {
    // Direction does not matter, and if two roads join the same pair the first in the graph is
    // taken.
    for (std::size_t i = 0; i < g_.roads().size(); ++i) {
        const Road& r = g_.roads()[i];
        if ((r.from == a && r.to == b) || (r.from == b && r.to == a)) return i;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Streets

void Builder::streets(J& out) {
    J roads = group("Roads"), junctions = group("Junctions"), crossings = group("Crossings");
    const auto& nodes = g_.nodes();
    for (std::size_t i = 0; i < g_.roads().size(); ++i) {
        const Road& r = g_.roads()[i];
        const Vec2 a = flat(nodes[r.from].position), b = flat(nodes[r.to].position);
        // The two ends must be at different places, since a zero vector has no direction to
        // normalise.
        const Vec2 dir = glm::normalize(b - a);
        // Into a junction square, or halfway into the round patch of a bend.
        const float trim_a = half_width_at(r.from) * (is_junction(r.from) ? 1.0f : 0.5f);
        // Junction squares reach half_width_at from the node, so the road stops at their edge. At
        // a bend it runs on to half that distance and overlaps the patch, which closes the wedge
        // between the two carriageways. With nodes 50 m apart and half widths of 4 m, two
        // junctions leave 42 m of road and two bends 46 m.
        const float trim_b = half_width_at(r.to) * (is_junction(r.to) ? 1.0f : 0.5f);
        const float len = glm::length(b - a) - trim_a - trim_b;
        // The middle of the drawn piece, which is not the middle between the nodes when the trims
        // differ: trims of 8 and 4 m on a 60 m road leave 48 m, centred 32 m from the start.
        const Vec2 mid = a + dir * (trim_a + len / 2);
        const bool four = r.lanes >= 4;
        // Planes are scaled by a tenth of the size wanted. The surfaces are stacked by height so
        // that they do not flicker against each other: bend patches at 0.01, roads and junctions
        // at 0.02, zebras at 0.03. The steps are no finer than 0.01 because that is what rounding
        // keeps. The texture repeats every 12 m along the road.
        roads["children"].push_back(
            shape("Road" + std::to_string(i) + "_" + nodes[r.from].id + "_" + nodes[r.to].id,
                  "plane", {mid.x, 0.02f, mid.y}, {r.width / 10, 1, len / 10}, "#ffffff",
                  four ? "city_road4" : "city_road2", {1, len / 12}, yaw_of(dir)));
        // Zebra crossings where a main road meets a junction.
        for (auto [node, sign, trim] :
             {std::tuple{r.from, 1.0f, trim_a}, std::tuple{r.to, -1.0f, trim_b}}) {
            if (!is_junction(node) || r.kind == "highway") continue;
            // A main road gets a zebra at each junction it meets, but a side street only where at
            // least four roads come together.
            if (r.kind != "main" && degree(node) < 4) continue;
            const Vec2 end = flat(nodes[node].position);
            // dir leads away from the first node and towards the second, hence the sign. The
            // stripes are 3 m deep, so with their middle 2.2 m out they cover 0.7 to 3.7 m from
            // the edge of the square.
            const Vec2 at = end + dir * sign * (trim + 2.2f);
            crossings["children"].push_back(
                shape("Zebra" + std::to_string(i) + (sign > 0 ? "A" : "B"), "plane",
                      {at.x, 0.03f, at.y}, {r.width / 10, 1, 0.3f}, "#ffffff", "city_zebra",
                      {r.width / 1.2f, 1}, yaw_of(dir)));
        }
    }
    // Give-way signs where a side street meets a main road, on the approach's right.
    J signs = group("Signs");
    // Counts over all streets, so sign names stay unique within the group.
    int sign_n = 0;
    for (std::size_t i = 0; i < g_.roads().size(); ++i) {
        const Road& r = g_.roads()[i];
        if (r.kind != "street") continue;
        for (std::size_t end : {r.from, r.to}) {
            bool on_main = false;
            for (const Road& o : g_.roads())
                on_main |= o.kind == "main" && (o.from == end || o.to == end);
            // Both ends of a street are tested on their own, so a street between two main roads
            // gets two signs.
            if (!on_main || !is_junction(end)) continue;
            const std::size_t other = end == r.from ? r.to : r.from;
            const Vec2 d = glm::normalize(flat(nodes[end].position) - flat(nodes[other].position));
            // With x to the east and z to the north, driving north along (0, 1) gives (1, 0), the
            // east side. The same formula gives the right-hand side in the bus stop, tree and
            // highway code.
            const Vec2 right(d.y, -d.x);
            // Back from the node by the junction's half width and 1.5 m more, then sideways to 1 m
            // outside the street's own carriageway.
            const Vec2 at = flat(nodes[end].position) - d * (half_width_at(end) + 1.5f) +
                            right * (r.width / 2 + 1.0f);
            // Facing -d turns the sign's own z back towards the driver coming up to the junction.
            signs["children"].push_back(instance("Sign" + std::to_string(++sign_n), "traffic_sign",
                                                 {at.x, kKerb, at.y}, yaw_of(-d)));
        }
    }
    out.push_back(std::move(signs));
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const Vec3 p = nodes[n].position;
        // The square or patch is twice this across, so it fits the edges that the roads were
        // trimmed to. A node with a single road gets neither.
        const float h = half_width_at(n);
        if (is_junction(n))
            junctions["children"].push_back(shape(
                "Junction_" + nodes[n].id, "plane", {p.x, 0.02f, p.z}, {2 * h / 10, 1, 2 * h / 10},
                "#ffffff", "city_asphalt", {2 * h / 8, 2 * h / 8}));
        else if (degree(n) == 2)  // a bend: a round patch joins the two carriageways
            junctions["children"].push_back(shape("Bend_" + nodes[n].id, "cylinder",
                                                  {p.x, 0.01f, p.z}, {2 * h, 0.005f, 2 * h},
                                                  "#4a4c51"));
    }
    out.push_back(std::move(roads));
    out.push_back(std::move(junctions));
    out.push_back(std::move(crossings));
}

// ---------------------------------------------------------------------------------------------
// Blocks

void Builder::find_blocks() {
    // The grid: junctions named J<column><row> in the graph, joined by straight roads.
    std::set<float> xs, zs;
    for (const auto& n : g_.nodes())
        if (n.id.size() == 3 && n.id[0] == 'J') {
            // The sets sort the lines and merge equal ones, by exact float comparison. Junctions
            // of one column must therefore share precisely the same x; a slightly different value
            // would make a grid line of its own with mostly empty crossings.
            xs.insert(n.position.x);
            zs.insert(n.position.z);
        }
    xs_.assign(xs.begin(), xs.end());
    zs_.assign(zs.begin(), zs.end());
    grid_.assign(xs_.size() * zs_.size(), npos);
    for (std::size_t k = 0; k < g_.nodes().size(); ++k) {
        const auto& n = g_.nodes()[k];
        if (n.id.size() != 3 || n.id[0] != 'J') continue;
        // The search succeeds because this same position went into the set above.
        const auto i = std::find(xs_.begin(), xs_.end(), n.position.x) - xs_.begin();
        const auto j = std::find(zs_.begin(), zs_.end(), n.position.z) - zs_.begin();
        grid_[static_cast<std::size_t>(i) * zs_.size() + static_cast<std::size_t>(j)] = k;
    }
    const auto node = [&](std::size_t i, std::size_t j) { return grid_[i * zs_.size() + j]; };
    // At least one grid junction is required here, since the first and last grid lines are read
    // without a check.
    const float cx = (xs_.front() + xs_.back()) / 2, cz = (zs_.front() + zs_.back()) / 2;
    const float reach = std::max(xs_.back() - xs_.front(), zs_.back() - zs_.front()) / 2;
    // Written as i + 1 < size rather than i < size - 1, because the sizes are unsigned and an
    // empty list would wrap round to a huge number.
    for (std::size_t i = 0; i + 1 < xs_.size(); ++i)
        for (std::size_t j = 0; j + 1 < zs_.size(); ++j) {
            const std::size_t sw = node(i, j), se = node(i + 1, j), nw = node(i, j + 1),
                              ne = node(i + 1, j + 1);
            // Tested before the nodes are used to look up roads. A cell with a corner missing
            // becomes no block.
            if (sw == npos || se == npos || nw == npos || ne == npos) continue;
            const auto s = road_between(sw, se), n = road_between(nw, ne), w = road_between(sw, nw),
                       e = road_between(se, ne);
            // Each side must be one direct road. Where a street was left out, the cell stays
            // empty, and no larger block is formed from its neighbours.
            if (!s || !n || !w || !e) continue;
            const auto& R = g_.roads();
            // Each side is moved in by half the width of its own street, so a block beside a wide
            // main road is narrower than its grid cell.
            Block b{xs_[i] + R[*w].width / 2,
                    xs_[i + 1] - R[*e].width / 2,
                    zs_[j] + R[*s].width / 2,
                    zs_[j + 1] - R[*n].width / 2,
                    {R[*s].kind == "main", R[*n].kind == "main", R[*w].kind == "main",
                     R[*e].kind == "main"},
                    static_cast<int>(i),
                    static_cast<int>(j),
                    0};
            const float bx = (b.x0 + b.x1) / 2 - cx, bz = (b.z0 + b.z1) / 2 - cz;
            // Falls off linearly with distance from the grid's middle: with a reach of 150 m, a
            // block 75 m out gets 0.5. Corner blocks can lie farther out than the reach, which
            // would give a negative value, so it is clamped.
            b.downtown = std::clamp(1.0f - glm::length(Vec2(bx, bz)) / reach, 0.0f, 1.0f);
            blocks_.push_back(b);
        }
}

void Builder::building(J& out, const std::string& name, const Frame& f, float a0, float w, float d,
                       int floors, bool shop, bool house) {
    // The building's own frame: x along the street, z out towards it, the front face at z = 0.
    const Vec2 c = f.at(a0 + w / 2, -d / 2);
    J b = object(name, {c.x, kKerb, c.y}, f.yaw());
    // A shop's ground floor is 0.8 m taller, so four storeys over a shop front come to 14 m
    // instead of 13.2 m.
    const float h = static_cast<float>(floors) * kFloor + (shop ? 0.8f : 0.0f);
    const std::string wall = rng_.pick(kWalls);
    const std::string facade = house ? "city_facade_a" : rng_.pick(kFacades);
    // One window bay for about each 3.6 m, rounded to a whole number so that no window is cut at a
    // corner. The facade picture is repeated once for four bays and four floors: 15 m gives 4 bays
    // and a tiling of 1.
    const float bays = std::max(1.0f, std::round(w / 3.6f));
    J parts = J::array();
    J walls = shape("Walls", "cube", {0, h / 2, 0}, {w, h, d}, wall, facade,
                    {bays / 4, static_cast<float>(floors) / 4});
    // Only the walls are solid; roofs, signs and awnings get no collider.
    if (options_.colliders) walls["components"].push_back(box_collider());
    parts.push_back(std::move(walls));
    if (house) {
        // A gable roof: a cube turned 45 degrees inside a squashed frame is a prism.
        J frame = object("Roof", {0, h, 0}, 0, {w + 0.6f, 3.2f, d + 0.6f});
        J ridge = shape("Ridge", "cube", {0, 0, 0}, {1, 0.7071f, 0.7071f}, rng_.pick(kRoofs));
        ridge["euler"] = vec(45, 0, 0);
        frame["children"] = J::array({std::move(ridge)});
        parts.push_back(std::move(frame));
    } else {
        parts.push_back(
            shape("Roof", "cube", {0, h + 0.2f, 0}, {w + 0.3f, 0.4f, d + 0.3f}, rng_.pick(kRoofs)));
        // The draw is made only for buildings of five floors or more, since the test before it
        // stops the evaluation.
        if (floors >= 5 && rng_.uniform(0, 1) < 0.7f) {
            // At most half the building's width and depth, and its middle is moved by at most a
            // quarter, so the box cannot stick out past the walls. Plots are at least 8 m wide and
            // 10 m deep, which keeps the upper limit above 2.5. It is raised by the 0.4 m roof and
            // half its own height to stand on the slab.
            const float pw = rng_.uniform(2.5f, std::min(6.0f, w / 2)),
                        pd = rng_.uniform(2.5f, std::min(6.0f, d / 2));
            parts.push_back(
                shape("Plant", "cube",
                      {rng_.uniform(-w / 4, w / 4), h + 0.4f + 1.1f, rng_.uniform(-d / 4, d / 4)},
                      {pw, 2.2f, pd}, "#9aa0a6"));
        }
    }
    if (shop) {
        // Drawn once and used for both sign and awning so that they match.
        const std::string colour = rng_.pick(kShops);
        // The front stands 0.3 m out from the wall, and the sign reaches 0.05 m beyond it to stay
        // visible.
        parts.push_back(shape("Shop", "cube", {0, 1.9f, d / 2 + 0.15f}, {w - 0.8f, 3.8f, 0.3f},
                              "#ffffff", "city_shopfront", {std::max(1.0f, std::round(w / 5)), 1}));
        parts.push_back(
            shape("Sign", "cube", {0, 3.45f, d / 2 + 0.32f}, {w - 1.2f, 0.5f, 0.06f}, colour));
        J awning = shape("Awning", "cube", {0, 4.1f, d / 2 + 0.9f}, {w - 1.0f, 0.1f, 1.6f}, colour,
                         "stripes", {std::max(1.0f, std::round(w / 1.5f)), 1});
        // Tips the outer edge down towards the street.
        awning["euler"] = vec(14, 0, 0);
        parts.push_back(std::move(awning));
    }
    b["children"] = std::move(parts);
    out["children"].push_back(std::move(b));
    // The footprint, axis-aligned (every block side runs along x or z).
    const Vec2 half = std::abs(f.along.x) > 0.5f ? Vec2(w / 2, d / 2) : Vec2(d / 2, w / 2);
    solid(name, c, half);
}

void Builder::park(J& out, const Block& b) {
    const float x0 = b.x0 + kPavement, x1 = b.x1 - kPavement, z0 = b.z0 + kPavement,
                z1 = b.z1 - kPavement;
    const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2, sx = x1 - x0, sz = z1 - z0;
    J p = group("Park");
    // Lawn, paths and pond lie at 0.02, 0.03 and 0.04 above the pavement so that the later ones
    // cover the earlier. The paths cross in the middle and are 3 m wide.
    p["children"].push_back(shape("Lawn", "plane", {cx, kKerb + 0.02f, cz}, {sx / 10, 1, sz / 10},
                                  "#ffffff", "city_grass", {sx / 8, sz / 8}));
    p["children"].push_back(shape("PathX", "plane", {cx, kKerb + 0.03f, cz}, {sx / 10, 1, 0.3f},
                                  "#ffffff", "city_paving", {sx / 3, 1}));
    p["children"].push_back(shape("PathZ", "plane", {cx, kKerb + 0.03f, cz}, {0.3f, 1, sz / 10},
                                  "#ffffff", "city_paving", {1, sz / 3}));
    p["children"].push_back(shape("Pond", "cylinder", {cx + sx / 4, kKerb + 0.04f, cz - sz / 4},
                                  {12, 0.02f, 8}, "#5fa8d3"));
    int n = 0;
    // Fourteen attempts, not fourteen trees: a rejected place is skipped and not tried again.
    for (int k = 0; k < 14; ++k) {
        const float tx = rng_.uniform(x0 + 3, x1 - 3), tz = rng_.uniform(z0 + 3, z1 - 3);
        if (std::abs(tx - cx) < 3 || std::abs(tz - cz) < 3) continue;  // not on the paths
        // Stretching z by 1.5 turns the 12 by 8 m pond into a circle of radius 6, so a single
        // distance test will do. The limit of 9 keeps trunks 3 m from its edge along x and 2 m
        // along z.
        if (glm::length(Vec2(tx - cx - sx / 4, (tz - cz + sz / 4) * 1.5f)) < 9) continue;
        const float s = rng_.uniform(0.8f, 1.3f);
        J t = instance("Tree" + std::to_string(++n), "tree", {tx, kKerb, tz}, rng_.uniform(0, 360),
                       Vec3(s));
        set_colour(t, "Canopy", rng_.pick(kLeaves));
        set_colour(t, "Crown", rng_.pick(kLeaves));
        p["children"].push_back(std::move(t));
    }
    for (int k = 0; k < 4; ++k) {
        // The first two benches stand beside the path along x, the other two beside the path along
        // z, one in each half. At 2.2 m from the centre line they are clear of the path's 1.5 m,
        // and the turn of 180 or 270 degrees points their own z at it.
        const float side = k % 2 ? 1.0f : -1.0f;
        const bool along_x = k < 2;
        const Vec3 at = along_x ? Vec3(cx + side * sx / 4, kKerb, cz + 2.2f)
                                : Vec3(cx + 2.2f, kKerb, cz + side * sz / 4);
        p["children"].push_back(
            instance("Bench" + std::to_string(k + 1), "bench", at, along_x ? 180.0f : 270.0f));
    }
    p["children"].push_back(instance("Bin1", "bin", {cx + 2.5f, kKerb, cz + 2.5f}));
    p["children"].push_back(instance("Bin2", "bin", {cx - 2.5f, kKerb, cz - 2.5f}));
    out["children"].push_back(std::move(p));
}

void Builder::car_park(J& out, const Block& b) {
    const float x0 = b.x0 + kPavement, x1 = b.x1 - kPavement, z0 = b.z0 + kPavement,
                z1 = b.z1 - kPavement;
    const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2, sx = x1 - x0, sz = z1 - z0;
    J p = group("CarPark");
    p["children"].push_back(shape("Surface", "plane", {cx, kKerb + 0.02f, cz},
                                  {sx / 10, 1, sz / 10}, "#ffffff", "city_asphalt",
                                  {sx / 8, sz / 8}));
    int n = 0;
    for (int row = 0; row < 2; ++row) {
        const float z = cz + (row ? 8.0f : -8.0f);
        // The bay pitch is 3.2 m, and the white line is drawn half a pitch before each bay's
        // middle. The loop stops 3 m short of the far side.
        for (float x = x0 + 4; x < x1 - 3; x += 3.2f) {
            p["children"].push_back(shape("Bay" + std::to_string(++n), "plane",
                                          {x - 1.6f, kKerb + 0.03f, z}, {0.012f, 1, 0.5f},
                                          "#e8e8e0"));
            // Drawn for each bay, while the colour is drawn only for a taken one. A car carries
            // its bay's number, so the names have gaps where bays are empty.
            if (rng_.uniform(0, 1) < 0.55f) {
                J car = instance("Car" + std::to_string(n), "parked_car", {x, kKerb, z},
                                 row ? 0.0f : 180.0f);
                const std::string colour = rng_.pick(kCars);
                set_colour(car, "Body", colour);
                set_colour(car, "Roof", colour);
                p["children"].push_back(std::move(car));
                // Half sizes, so the car takes up 1.8 by 4.2 m. Its length lies along z because
                // both rows face that way.
                solid("CarPark/Car" + std::to_string(n), {x, z}, {0.9f, 2.1f});
            }
        }
    }
    out["children"].push_back(std::move(p));
}

void Builder::blocks(J& out) {
    J all = group("Blocks");
    int bn = 0;
    for (const Block& b : blocks_) {
        J block = group("Block" + std::to_string(++bn));
        const float sx = b.x1 - b.x0, sz = b.z1 - b.z0;
        // The slab covers the whole block, not just the rim, so buildings, lawns and cars all
        // stand on its top at kKerb.
        block["children"].push_back(
            collide(shape("Pavement", "cube", {(b.x0 + b.x1) / 2, kKerb / 2, (b.z0 + b.z1) / 2},
                          {sx, kKerb, sz}, "#d6d3cc", "city_paving", {sx / 3, sz / 3})));
        // Fixed grid cells, counted from the low x and low z corner. On a smaller grid they may
        // not exist, and the city then has no such block.
        const bool is_park = (b.i == 0 && b.j == 1) || (b.i == 3 && b.j == 2);
        const bool is_car_park = b.i == 2 && b.j == 0;
        if (is_park) {
            park(block, b);
            all["children"].push_back(std::move(block));
            continue;
        }
        if (is_car_park) car_park(block, b);
        J buildings = group("Buildings");
        const float x0 = b.x0 + kPavement, x1 = b.x1 - kPavement, z0 = b.z0 + kPavement,
                    z1 = b.z1 - kPavement;
        if (!is_car_park)  // the yards behind the buildings are gardens
            block["children"].push_back(shape("Yard", "plane",
                                              {(x0 + x1) / 2, kKerb + 0.02f, (z0 + z1) / 2},
                                              {(x1 - x0) / 10, 1, (z1 - z0) / 10}, "#ffffff",
                                              "city_grass", {(x1 - x0) / 8, (z1 - z0) / 8}));
        // At most 20 m, and otherwise half the shorter inner side less 4 m, so that rows back to
        // back leave at least 8 m between them: an inner side of 40 m gives 16 m each way.
        const float max_depth = std::min(20.0f, std::min(x1 - x0, z1 - z0) / 2 - 4);
        // Squaring makes heights drop quickly away from the centre: 13 floors at a downtown value
        // of 1, 5 at 0.5 and 2 at 0.
        const int top = 2 + static_cast<int>(std::round(11 * b.downtown * b.downtown));
        const bool outer = b.downtown < 0.3f;
        // Sides: south and north run the whole length; west and east fit between them.
        struct Side {
            // `from` and `to` are measured along the frame's own axis from its origin, not in
            // world coordinates.
            Frame f;
            float from, to;
            bool main;
        };
        const float dn = max_depth;
        // The order is south, north, west, east, as in main_side. Each frame starts at the corner
        // from which its buildings face outwards when laid along it. West and east leave out dn at
        // both ends because the rows on the long sides may be that deep, and the corners would
        // otherwise be built on twice.
        std::vector<Side> sides = {
            {{{x1, z0}, {-1, 0}, {0, -1}}, 0, x1 - x0, b.main_side[0]},
            {{{x0, z1}, {1, 0}, {0, 1}}, 0, x1 - x0, b.main_side[1]},
            {{{x0, z0}, {0, 1}, {-1, 0}}, dn, z1 - z0 - dn, b.main_side[2]},
            {{{x1, z1}, {0, -1}, {1, 0}}, dn, z1 - z0 - dn, b.main_side[3]},
        };
        int n = 0;
        for (std::size_t s = 0; s < sides.size(); ++s) {
            const Side& side = sides[s];
            if (is_car_park && s < 2) continue;  // the car park opens onto both long sides
            float a = side.from;
            // A side with less than 8 m to fill stays empty. Each pass either leaves at least 9 m
            // or fills the side to its end, so the loop stops.
            while (side.to - a >= 8) {
                float w = rng_.uniform(11, 19);
                // With 26 m left and a width of 18 drawn, 8 m would remain, so this building takes
                // all 26.
                if (side.to - a - w < 9) w = side.to - a;  // no sliver at the end
                // The clamp needs dn to be at least 10, which holds when the shorter inner side of
                // the block is 28 m or more.
                const float d = std::clamp(w * rng_.uniform(0.8f, 1.15f), 10.0f, dn);
                // Houses stand only in outer blocks and away from main roads. The random draw
                // comes last, so other plots use none.
                const bool house = outer && !side.main && rng_.uniform(0, 1) < 0.5f;
                // From half the block's top height up to all of it, both raised to at least 2,
                // which keeps the lower bound from passing the upper: a top of 5 gives 2 to 5
                // floors.
                const int floors = house ? rng_.between(2, 3)
                                         : rng_.between(std::max(2, top / 2), std::max(2, top));
                // Facing a main road is what makes a building a shop.
                building(buildings, "B" + std::to_string(++n), side.f, a, w, d, floors, side.main,
                         house);
                a += w;
            }
        }
        block["children"].push_back(std::move(buildings));
        all["children"].push_back(std::move(block));
    }
    out.push_back(std::move(all));
}

void Builder::outer_pavements(J& out) {
    // The outer sides of the grid's edge streets get a pavement strip and a row of trees.
    J strips = group("OuterPavements");
    const float gx0 = xs_.front(), gx1 = xs_.back(), gz0 = zs_.front(), gz1 = zs_.back();
    int n = 0;
    for (std::size_t k = 0; k < g_.roads().size(); ++k) {
        const Road& r = g_.roads()[k];
        if (r.kind == "highway") continue;
        const Vec3 a = g_.nodes()[r.from].position, b = g_.nodes()[r.to].position;
        const bool along_x = std::abs(a.z - b.z) < 0.01f;
        // Stays 0 for a road inside the grid, which then gets no strip. Otherwise it is the
        // direction away from the town across the road. Positions are compared with a tolerance of
        // 1 cm.
        float side = 0;
        if (along_x && std::abs(a.z - gz0) < 0.01f) side = -1;
        if (along_x && std::abs(a.z - gz1) < 0.01f) side = 1;
        if (!along_x && std::abs(a.x - gx0) < 0.01f) side = -1;
        if (!along_x && std::abs(a.x - gx1) < 0.01f) side = 1;
        if (side == 0) continue;
        const float off = r.width / 2 + kPavement / 2;
        // Strips meet end to end; those along x also cover the grid's corners.
        const float lo0 = along_x ? std::min(a.x, b.x) : std::min(a.z, b.z);
        const float hi0 = along_x ? std::max(a.x, b.x) : std::max(a.z, b.z);
        const float edge0 = along_x ? gx0 : gz0, edge1 = along_x ? gx1 : gz1;
        // At the grid's corners the strips along x run on past the crossing road and its pavement,
        // while those along z stop at the kerb line, so the corner square is covered once. With 8
        // m streets the extensions are 8 m and 4 m.
        const float reach = r.width / 2 + (along_x ? kPavement : 0.0f);
        float lo = lo0 - (std::abs(lo0 - edge0) < 0.01f ? reach : 0.0f);
        float hi = hi0 + (std::abs(hi0 - edge1) < 0.01f ? reach : 0.0f);
        // Where a road leaves the grid (the highway), the strip stops short to let it out.
        const std::size_t lo_node = (along_x ? a.x : a.z) < (along_x ? b.x : b.z) ? r.from : r.to;
        const std::size_t hi_node = lo_node == r.from ? r.to : r.from;
        // Counted from the node and replacing the corner extension above: a highway 16 m wide
        // leaves a gap of 10 m on this side of its centre line.
        if (const float w = leaving_width(lo_node); w > 0) lo = lo0 + w / 2 + 2;
        if (const float w = leaving_width(hi_node); w > 0) hi = hi0 - w / 2 - 2;
        const float mid = (lo + hi) / 2, len = hi - lo;
        const Vec3 c = along_x ? Vec3(mid, kKerb / 2, a.z + side * off)
                               : Vec3(a.x + side * off, kKerb / 2, mid);
        const Vec3 size = along_x ? Vec3(len, kKerb, kPavement) : Vec3(kPavement, kKerb, len);
        const std::string name = "Strip" + std::to_string(++n);
        strips["children"].push_back(collide(
            shape(name, "cube", c, size, "#d6d3cc", "city_paving", {size.x / 3, size.z / 3})));
        // The rectangle reaches exactly to the kerb, so it touches the carriageway's edge without
        // crossing it.
        solid("OuterPavements/" + name, {c.x, c.z}, {size.x / 2, size.z / 2});
    }
    out.push_back(std::move(strips));
}

// ---------------------------------------------------------------------------------------------
// Street furniture

void Builder::street_furniture(J& trees, J& lights, J& stops) {
    const auto& nodes = g_.nodes();
    // Bus stops first, so that trees keep clear of them: mid-block on the main streets,
    // one side and then the other.
    int stop_n = 0, main_n = 0;
    for (std::size_t k = 0; k < g_.roads().size(); ++k) {
        const Road& r = g_.roads()[k];
        if (r.kind != "main") continue;
        // The first main road is skipped and the second gets a stop, and so on by turns in the
        // graph's order. Adding a main road early in the graph moves the stops after it.
        if (++main_n % 2) continue;
        const Vec2 a = flat(nodes[r.from].position), b = flat(nodes[r.to].position);
        const Vec2 dir = glm::normalize(b - a), right(dir.y, -dir.x);
        // Read before stop_n is raised below, so the first stop is on the right of the road's
        // direction and the next on the left.
        const float side = stop_n % 2 ? -1.0f : 1.0f;
        const Vec2 out = right * side;
        const Vec2 at = (a + b) / 2.0f + out * (r.width / 2 + 2.4f);
        J s = instance("Stop" + std::to_string(++stop_n), "bus_stop", {at.x, kKerb, at.y},
                       yaw_of(-out));
        stops["children"].push_back(std::move(s));
        stops_.push_back(at);
        // A few people wait at the kerb, facing the road.
        const Vec2 z = -out, x(z.y, -z.x);
        const Vec2 spots[] = {{-1.6f, 0.5f}, {0.7f, 0.9f}, {1.9f, 0.2f}};
        // The upper limit must not exceed the number of places listed above.
        const int waiting = rng_.between(1, 3);
        for (int p = 0; p < waiting; ++p) {
            const Vec2 w = at + x * spots[p].x + z * spots[p].y;
            J person = instance("Person" + std::to_string(stop_n) + "_" + std::to_string(p + 1),
                                "person", {w.x, kKerb, w.y}, yaw_of(z) + rng_.uniform(-25, 25));
            set_colour(person, "Body", rng_.pick(kShirts));
            set_colour(person, "Legs", rng_.pick(kTrousers));
            stops["children"].push_back(std::move(person));
        }
        const Vec2 bin = at + dir * 4.2f;
        stops["children"].push_back(
            instance("StopBin" + std::to_string(stop_n), "bin", {bin.x, kKerb, bin.y}));
    }
    int tree_n = 0, light_n = 0;
    // A second pass over all roads, not part of the first, because a tree or light on one road has
    // to be checked against the stops of the others.
    for (std::size_t k = 0; k < g_.roads().size(); ++k) {
        const Road& r = g_.roads()[k];
        const Vec2 a = flat(nodes[r.from].position), b = flat(nodes[r.to].position);
        const Vec2 dir = glm::normalize(b - a), right(dir.y, -dir.x);
        const float len = glm::length(b - a);
        // Starts 7 m beyond the junction square. A bend has no square, so there it starts 7 m from
        // the node. On a short road the end comes before the start and nothing is placed.
        const float start = (is_junction(r.from) ? half_width_at(r.from) : 0) + 7;
        const float end = len - (is_junction(r.to) ? half_width_at(r.to) : 0) - 7;
        const bool highway = r.kind == "highway";
        const float step = highway ? 40.0f : 30.0f;
        int slot = 0;
        for (float t = start; t <= end; t += step, ++slot) {
            for (float side : {1.0f, -1.0f}) {
                const Vec2 out = right * side;
                // Lights and trees take turns along the road and across it: at even slots the
                // light is on the right and the tree on the left, at odd slots the other way
                // round.
                const bool light = (slot + (side > 0 ? 0 : 1)) % 2 == 0;
                // Highways get no trees, so the light's partner slot is left empty.
                if (highway && !light) continue;
                const Vec2 base = a + dir * t;
                if (light) {
                    // Back from the kerb, clear of a long bus swinging round the corner.
                    const Vec2 p = base + out * (r.width / 2 + (highway ? 2.0f : 1.4f));
                    if (near_stop(p, 5)) continue;
                    if (plaza_ && glm::length(p - *plaza_) < 40) continue;  // the plaza is lit
                    lights["children"].push_back(
                        instance("Light" + std::to_string(++light_n), "street_light",
                                 {p.x, highway ? 0.0f : kKerb, p.y}, yaw_of(-out)));
                } else {
                    const Vec2 p = base + out * (r.width / 2 + 2.6f);
                    // A wider distance than for lights. The checks come before the random draws,
                    // so a skipped tree uses none.
                    if (near_stop(p, 7)) continue;
                    // Mid-block is where the levels' buses pull in to board: no tree between
                    // the stop and the boarding camera.
                    if (std::abs(t - len / 2) < 10) continue;
                    const float s = rng_.uniform(0.85f, 1.2f);
                    J t_ = instance("Tree" + std::to_string(++tree_n), "tree", {p.x, kKerb, p.y},
                                    rng_.uniform(0, 360), Vec3(s));
                    set_colour(t_, "Canopy", rng_.pick(kLeaves));
                    set_colour(t_, "Crown", rng_.pick(kLeaves));
                    trees["children"].push_back(std::move(t_));
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Traffic

void Builder::traffic(J& out) {
    // Cars drive up and down each straight main road in its outer lanes, keeping right, clear
    // of the middle where the route runs. They have no solid body: a static collider would
    // stay where the car started.
    J cars = group("Traffic");
    // Main roads on the same straight line are joined into one path: pieces from 0 to 100 and from
    // 100 to 200 at z = 0 become a single run of 200 m. The map is sorted, so cars are numbered by
    // axis and offset, not by the order of the roads.
    std::map<std::pair<int, int>, std::pair<float, float>> lines;  // (axis, offset) -> extent
    for (const Road& r : g_.roads()) {
        if (r.kind != "main") continue;
        const Vec3 a = g_.nodes()[r.from].position, b = g_.nodes()[r.to].position;
        const int axis = std::abs(a.x - b.x) < 0.01f ? 1 : 0;  // 1: runs along z
        // Rounded to whole metres so that it can serve as an exact key; the cars then drive
        // relative to this rounded line.
        const int at = static_cast<int>(std::lround(axis ? a.x : a.z));
        // The starting extent is inside out, so the first road's ends replace both values. For a
        // line already known, the stored extent is kept and widened.
        auto [it, fresh] = lines.try_emplace({axis, at}, 1e9f, -1e9f);
        for (float v : {axis ? a.z : a.x, axis ? b.z : b.x}) {
            it->second.first = std::min(it->second.first, v);
            it->second.second = std::max(it->second.second, v);
        }
        (void)fresh;
    }
    int n = 0;
    for (const auto& [key, extent] : lines) {
        const auto [axis, at] = key;
        const float lane = 6.0f, lo = extent.first, hi = extent.second;
        // The sign of the sideways offset differs by axis because right of +z is +x, but right of
        // +x is -z. With it, a positive side is on the right when driving towards higher
        // coordinates.
        const auto p = [&](float along, float side) {
            return axis ? vec(static_cast<float>(at) + side, 0, along)
                        : vec(along, 0, static_cast<float>(at) - side);
        };
        const J points = J::array({p(lo, lane), p(hi, lane), p(hi, -lane), p(lo, -lane)});
        // The loop's full length: up, back, and two crossings of twice the lane offset. For a road
        // of 300 m it is 624 m, and the three cars start at 0, 208 and 416 m.
        const float round = 2 * (hi - lo) + 4 * lane;
        for (int k = 0; k < 3; ++k) {
            // The origin is only a placeholder position; where the car sets out is given by
            // startDistance on the path.
            J car = instance("Car" + std::to_string(++n), "parked_car", {0, 0, 0});
            const std::string colour = rng_.pick(kCars);
            set_colour(car, "Body", colour);
            set_colour(car, "Roof", colour);
            car["overrides"]["Body"]["components"]["BoxCollider"]["enabled"] = false;
            car["components"] =
                J::array({J{{"class", "PathFollower"},
                            {"points", points},
                            {"speed", r2(rng_.uniform(8, 11))},
                            {"loop", true},
                            {"startDistance", r2(round * static_cast<float>(k) / 3)}}});
            cars["children"].push_back(std::move(car));
        }
    }
    out.push_back(std::move(cars));
}

// ---------------------------------------------------------------------------------------------
// Highway

void Builder::highway(J& out) {
    const auto& nodes = g_.nodes();
    const float longest = find_toll_road();
    // Without a highway there is neither a toll plaza nor a fuel station.
    if (longest == 0) return;
    const Road& r = g_.roads()[toll_road_];
    const Vec2 a = flat(nodes[r.from].position), b = flat(nodes[r.to].position);
    // `along` follows the road from its first node, and `out` points to the right of that
    // direction.
    const Frame road{a, glm::normalize(b - a),
                     Vec2(glm::normalize(b - a).y, -glm::normalize(b - a).x)};
    // The yaw of `along`, not road.yaw(): the things placed below have their own z down the road
    // and x to its right.
    const float yaw = yaw_of(road.along);

    // Toll plaza: a wide apron, six islands with booths, five lanes each with a barrier. The
    // middle lane lies on the road's centre line, where the route runs.
    J plaza = object("TollPlaza", {0, 0, 0});
    const Vec2 pc = road.at(longest * 0.55f, 0);
    plaza["position"] = vec(pc.x, 0, pc.y);
    plaza["euler"] = vec(0, yaw, 0);
    // Positions from here on are in the plaza's own frame, except for the footprints, which go
    // through road.at to get world coordinates.
    J parts = J::array();
    // In the plaza's frame the road runs along z; x runs across it.
    parts.push_back(shape("Apron", "plane", {0, 0.025f, 0}, {4.4f, 1, 7}, "#ffffff", "city_asphalt",
                          {5.5f, 9}));
    const float lane = 5.0f, island = 2.4f, pitch = lane + island;
    J gate = group("Gate");
    for (int k = 0; k < 6; ++k) {
        // Half steps of the 7.4 m pitch, which puts the islands at 3.7, 11.1 and 18.5 m on both
        // sides and leaves a lane, not an island, on the centre line.
        const float x = (static_cast<float>(k) - 2.5f) * pitch;  // island centres
        J booth = instance("Booth" + std::to_string(k + 1), "toll_booth", {x, 0, 0});
        parts.push_back(std::move(booth));
        parts.push_back(collide(shape("Pillar" + std::to_string(k + 1), "cube", {x, 3.8f, 3.2f},
                                      {0.5f, 7.6f, 0.5f}, "#d9dde2")));
        // The half sizes are in world axes with the long side in x, so they fit a highway that
        // runs along x.
        solid("TollPlaza/Booth" + std::to_string(k + 1), road.at(longest * 0.55f, x), {4.5f, 1.2f});
    }
    for (int k = 0; k < 5; ++k) {
        // Each lane's barrier stands on the island to its left as one drives through, the
        // middle lane's and the two beside it one way, the outer two the other.
        const float centre = (static_cast<float>(k) - 2.0f) * pitch;
        // The last two lanes, centred 7.4 and 14.8 m right of the centre line. Their barriers are
        // turned the other way and stand at +2.5 instead of -2.5, which is the side their traffic
        // comes from.
        const bool incoming = k >= 3;
        // The edge of the lane, 2.5 m from its centre, which is where the neighbouring island
        // begins.
        const float post = incoming ? centre + lane / 2 : centre - lane / 2;
        gate["children"].push_back(instance("Barrier" + std::to_string(k + 1), "barrier",
                                            {post, 0, incoming ? 2.5f : -2.5f},
                                            incoming ? 270.0f : 90.0f));
    }
    // At 42 m it reaches past the outer islands, whose far edges are 19.7 m out. It spans -4.5 to
    // 7.5 along the road, and the two bands sit just outside those ends.
    parts.push_back(shape("Canopy", "cube", {0, 7.8f, 1.5f}, {42, 0.6f, 12}, "#f4f1ea"));
    parts.push_back(shape("CanopyBand", "cube", {0, 7.3f, -4.55f}, {42.2f, 0.9f, 0.1f}, "#d8342c"));
    parts.push_back(
        shape("CanopyBandBack", "cube", {0, 7.3f, 7.55f}, {42.2f, 0.9f, 0.1f}, "#d8342c"));
    // The plaza's fixed parts are drawn as one batch; the barriers move, so they stand apart.
    J booths = group("Booths");
    booths["children"] = std::move(parts);
    // batched() sets the component list of the booths' group only, so the barriers under Gate are
    // left out of the merging.
    plaza["children"] = J::array({batched(std::move(booths)), std::move(gate)});
    out.push_back(std::move(plaza));

    // Fuel station on the right before the plaza: forecourt, canopy on four posts, three
    // pumps, a kiosk with a shop front and a price sign by the road.
    const float along = longest * 0.22f;
    const Vec2 fc = road.at(along, r.width / 2 + 16);  // the forecourt meets the kerb
    // With the road's yaw, negative x is towards the road and positive x away from it. The price
    // sign at -14 is therefore near the kerb and the kiosk at 12 at the back.
    J fuel = object("FuelStation", {fc.x, 0, fc.y}, yaw);
    J f = J::array();
    f.push_back(shape("Forecourt", "plane", {0, 0.03f, 0}, {3.2f, 1, 4.4f}, "#d7d5cf",
                      "city_paving", {10, 14}));
    f.push_back(shape("Canopy", "cube", {-2, 5.6f, 0}, {14, 0.7f, 22}, "#f4f4f0"));
    f.push_back(shape("CanopyBand", "cube", {-2, 5.6f, 0}, {14.1f, 0.35f, 22.1f}, "#2e9d5b"));
    for (int k = 0; k < 4; ++k) {
        // The four combinations of two x and two z values, each 1.5 m inside the canopy's edge.
        const float px = k % 2 ? 3.5f : -7.5f, pz = k < 2 ? -9.5f : 9.5f;
        f.push_back(collide(shape("Post" + std::to_string(k + 1), "cube", {px, 2.7f, pz},
                                  {0.45f, 5.4f, 0.45f}, "#d9dde2")));
    }
    for (int k = 0; k < 3; ++k)
        f.push_back(instance("Pump" + std::to_string(k + 1), "fuel_pump",
                             {-2, 0, -6.0f + 6.0f * static_cast<float>(k)}));
    J kiosk =
        shape("Kiosk", "cube", {12, 2.2f, 0}, {8, 4.4f, 14}, "#f1efe8", "city_shopfront", {3, 1});
    if (options_.colliders) kiosk["components"].push_back(box_collider());
    f.push_back(std::move(kiosk));
    f.push_back(shape("KioskRoof", "cube", {12, 4.6f, 0}, {8.6f, 0.4f, 14.6f}, "#2e9d5b"));
    f.push_back(shape("SignPole", "cylinder", {-14, 3, 12}, {0.3f, 3, 0.3f}, "#9aa0a6"));
    f.push_back(shape("SignBoard", "cube", {-14, 6.6f, 12}, {0.3f, 2.4f, 2.2f}, "#2e9d5b"));
    // Slightly thicker than the board behind it, so the dark panel shows on both faces.
    f.push_back(shape("SignPrices", "cube", {-14, 6.2f, 12}, {0.34f, 1.1f, 1.8f}, "#1d2a33"));
    for (int k = 0; k < 2; ++k) {
        J car = instance("Car" + std::to_string(k + 1), "parked_car", {-5.5f, 0, k ? 3.0f : -6.0f},
                         k ? 180.0f : 0.0f);
        const std::string colour = rng_.pick(kCars);
        set_colour(car, "Body", colour);
        set_colour(car, "Roof", colour);
        f.push_back(std::move(car));
    }
    fuel["children"] = std::move(f);
    out.push_back(std::move(fuel));
    // 16 is the forecourt's middle and 12 the kiosk's x within it; both repeat values from above
    // and have to move with them. The half sizes are again in world axes for a highway along x.
    solid("FuelStation/Kiosk", road.at(along, r.width / 2 + 16 + 12), {7, 4});
}

// ---------------------------------------------------------------------------------------------
// Land

/// A low-poly ball of diameter 1 (8 around, 6 from pole to pole) for tree canopies and hills:
/// a fifth of the built-in sphere's triangles, and the faceted look of the town.
std::string canopy_mesh() {
    constexpr int kAround = 8, kStacks = 6;
    constexpr float kPi = 3.14159265358979f;
    std::string obj = "# A low-poly ball for canopies and hills, written by citygen.\n";
    // Long enough for the two formatted lines: coordinates stay within -1 to 1, so each number
    // takes at most seven characters.
    char line[96];
    for (int j = 0; j <= kStacks; ++j)
        for (int i = 0; i <= kAround; ++i) {
            // Rows run from pole to pole, and each has one vertex more than there are sides, the
            // last repeating the first. That makes 7 rows of 9 and lets the face code run on
            // without wrapping round.
            const float phi = kPi * static_cast<float>(j) / kStacks;
            const float theta = 2 * kPi * static_cast<float>(i) / kAround;
            // A unit vector that serves as the normal; the position is half of it, which gives the
            // diameter of 1.
            const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi),
                         std::sin(phi) * std::sin(theta));
            std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\nvn %.4f %.4f %.4f\n", 0.5f * n.x,
                          0.5f * n.y, 0.5f * n.z, n.x, n.y, n.z);
            obj += line;
        }
    for (int j = 0; j < kStacks; ++j)
        for (int i = 0; i < kAround; ++i) {
            // The mesh format counts vertices from 1. a and b are neighbours in this row, d and c
            // lie below them in the next, 9 vertices on: for the first quad a, b, c, d are 1, 2,
            // 11, 10.
            const int a = j * (kAround + 1) + i + 1, b = a + 1, c = a + kAround + 2,
                      d = a + kAround + 1;
            // Counter-clockwise seen from outside; the poles' squashed quads become triangles.
            if (j > 0) {
                std::snprintf(line, sizeof line, "f %d//%d %d//%d %d//%d\n", a, a, b, b, d, d);
                obj += line;
            }
            // In the last row c and d are the same point, as a and b are in the first, so one
            // triangle of the quad is left out there. The ball has 80 triangles in all.
            if (j + 1 < kStacks) {
                std::snprintf(line, sizeof line, "f %d//%d %d//%d %d//%d\n", b, b, c, c, d, d);
                obj += line;
            }
        }
    return obj;
}

/// One tile of the land round the town: a 1 km square in 4 by 4 cells, a grass tile every 4 m
/// (a whole number of them across, so neighbouring tiles meet seamlessly). The fog is worked
/// out per pixel, so the cells can be large; the land is laid in tiles so that a camera draws
/// only those it sees; a single mesh to the horizon would be clipped whole by every camera.
std::string ground_mesh() {
    constexpr int kCells = 4;
    constexpr float kSize = 1000, kTile = 4;
    std::string obj = "# A tile of the land around the town, written by citygen.\n";
    char line[96];
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            // The vertices are 250 m apart and centred on the tile's origin. The texture
            // coordinates therefore run from -125 to 125, whole numbers at both edges.
            const float x = -kSize / 2 + kSize * static_cast<float>(i) / kCells;
            const float z = -kSize / 2 + kSize * static_cast<float>(j) / kCells;
            std::snprintf(line, sizeof line, "v %.1f 0 %.1f\nvt %.2f %.2f\n", x, z, x / kTile,
                          z / kTile);
            obj += line;
        }
    // One normal shared by all the faces, which is why their last index is a constant 1.
    obj += "vn 0 1 0\n";
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            // Each row has 5 vertices, so the next row starts 5 further on: the first cell uses 1,
            // 2, 7 and 6.
            const int a = j * (kCells + 1) + i + 1, b = a + 1, c = a + kCells + 2,
                      d = a + kCells + 1;
            // Counter-clockwise seen from above.
            std::snprintf(line, sizeof line, "f %d/%d/1 %d/%d/1 %d/%d/1 %d/%d/1\n", a, a, d, d, c,
                          c, b, b);
            obj += line;
        }
    return obj;
}

void Builder::land(J& out) {
    J land = group("Land");
    // A 4 km square round the town in 1 km tiles.
    J ground = object("Ground", {200, -0.02f, 0});
    ground["children"] = J::array();
    // Tile middles fall at -1500, -500, 500 and 1500 m. The tiling is 1 because the mesh already
    // carries its repeats.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            ground["children"].push_back(shape(
                "Tile" + std::to_string(j * 4 + i + 1), "city_ground",
                {(static_cast<float>(i) - 1.5f) * 1000, 0, (static_cast<float>(j) - 1.5f) * 1000},
                Vec3(1), "#c9d6b4", "city_grass", {1, 1}));
    land["children"].push_back(std::move(ground));
    // What the wheels stand on: a slab whose top is the road surface.
    if (options_.colliders) {
        // One metre thick and centred half a metre down, so its top is at y = 0. It has no
        // renderer and is not seen.
        J floor = object("Floor", {200, -0.5f, 0}, 0, {4000, 1, 4000});
        floor["components"] = J::array({box_collider()});
        land["children"].push_back(std::move(floor));
    }
    // Copses on the land round the town, clear of the roads.
    Random woods(11);
    const float gx0 = xs_.front() - 30, gx1 = xs_.back() + 30, gz0 = zs_.front() - 30,
                gz1 = zs_.back() + 30;
    int n = 0;
    // Tries up to 400 places for 48 trees; if too many are rejected, there are fewer trees and the
    // loop still ends.
    for (int k = 0; k < 400 && n < 48; ++k) {
        // The area reaches much farther on the high x side, along the highway, than on the other
        // sides.
        const Vec3 p(woods.uniform(gx0 - 160, gx1 + 420), 0, woods.uniform(gz0 - 140, gz1 + 140));
        if (p.x > gx0 && p.x < gx1 && p.z > gz0 && p.z < gz1) continue;  // the town itself
        const auto on = g_.nearest(p);
        // At least 25 m from the nearest road's centre line. If the graph finds no nearest road,
        // the tree is accepted.
        if (on && glm::length(Vec2(p.x - on->position.x, p.z - on->position.z)) < 25) continue;
        const float s = woods.uniform(0.9f, 1.6f);
        J t = instance("Tree" + std::to_string(++n), "tree", p, woods.uniform(0, 360), Vec3(s));
        set_colour(t, "Canopy", woods.pick(kLeaves));
        set_colour(t, "Crown", woods.pick(kLeaves));
        land["children"].push_back(std::move(t));
    }
    // Hills in a ring beyond the town, fading into the fog.
    Random hills(7);
    for (int k = 0; k < 18; ++k) {
        // One hill for each 20 degrees, shifted by at most 6, so neighbours stay at least 8
        // degrees apart. The ring is centred at x = 200 like the ground.
        const float angle = glm::radians(20.0f * static_cast<float>(k) + hills.uniform(-6, 6));
        const float dist = hills.uniform(620, 900);
        // These are full sizes, since the mesh has a diameter of 1. The middle is sunk by 0.15 of
        // the height, so a hill shows 0.35 of it above the ground: about 25 to 60 m.
        const float w = hills.uniform(260, 480), h = hills.uniform(70, 170);
        const char* const tints[] = {"#5f8a4e", "#6e965a", "#557d4d", "#7a9864"};
        land["children"].push_back(
            shape("Hill" + std::to_string(k + 1), "city_canopy",
                  {200 + std::sin(angle) * dist, -h * 0.15f, std::cos(angle) * dist},
                  {w, h, w * hills.uniform(0.7f, 1.2f)}, hills.pick(tints)));
    }
    out.push_back(std::move(land));
}

City Builder::build() {
    J root;
    root["name"] = "City";
    root["components"] = J::array({J{{"class", "RenderSettings"},
                                     {"fogEnabled", true},
                                     {"fogColor", "#acd0ec"},
                                     {"fogDensity", 0.0017},
                                     {"ambientColor", "#8d97a8"}}});
    J children = J::array();
    // The order of these calls matters. find_blocks supplies the grid for blocks, outer pavements
    // and land. find_toll_road has to come before the street furniture so that lights keep clear
    // of the plaza. The steps that share rng_ must keep their sequence, or the city comes out
    // different.
    find_blocks();
    streets(children);
    blocks(children);
    outer_pavements(children);
    find_toll_road();
    J trees = group("Trees"), lights = group("StreetLights"), stops = group("BusStops");
    street_furniture(trees, lights, stops);
    children.push_back(std::move(trees));
    children.push_back(std::move(lights));
    children.push_back(std::move(stops));
    highway(children);
    traffic(children);
    land(children);
    // Everything but the traffic and the toll plaza (whose barriers move) is fixed scenery.
    for (J& c : children) {
        const std::string& name = c["name"].get_ref<const std::string&>();
        // The name is a reference into c, so it is compared before c is moved from and replaced.
        if (name != "Traffic" && name != "TollPlaza") c = batched(std::move(c));
    }
    root["children"] = std::move(children);

    City city;
    J file;
    file["name"] = "city";
    file["object"] = std::move(root);
    // The indentation and final newline are part of the bytes that the committed file is compared
    // with.
    city.files["templates/city.json"] = file.dump(1) + "\n";
    city.files["meshes/city_ground.obj"] = ground_mesh();
    city.files["meshes/city_canopy.obj"] = canopy_mesh();
    for (auto& [name, bytes] : paint_city_textures())
        city.files["textures/" + name + ".png"] = std::move(bytes);
    // Moved, not copied, which leaves the builder without footprints.
    city.solids = std::move(solids_);
    return city;
}

}  // namespace

City generate_city(const minimap::RoadGraph& graph, const Options& options) {
    // The builder is a temporary that lives until build() returns, so the references it holds to
    // the arguments stay valid throughout.
    return Builder(graph, options).build();
}

}  // namespace fb::citygen
