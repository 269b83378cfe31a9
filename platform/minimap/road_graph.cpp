/*
 * Turns JSON text into a checked graph of nodes and two-way roads, and answers nearest-point and
 * shortest-path questions on it. Parsing takes the nodes first, then the roads, whose ends become
 * node indices, and lists each road at both of its nodes; the path search walks those lists. A
 * path query snaps both places to their nearest roads before it searches. Road lengths and
 * nearness are measured on the ground plane, while the points handed back keep their height.
 */
#include "platform/minimap/road_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <queue>
#include <unordered_set>

#include "platform/json/json_text.h"
#include "platform/media/assets.h"

namespace fb::minimap {

using Json = nlohmann::json;

namespace {

// Drops y, so a height difference adds nothing: from (0, 5, 0) to (3, 0, 4) the result is 5.
float ground_distance(Vec3 a, Vec3 b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

/// The point of segment ab nearest p on the ground plane, as a fraction of the way from a.
float nearest_fraction(Vec3 a, Vec3 b, Vec3 p) {
    // Projects p onto the line through a and b. With a at x 0, b at x 10 and p at x 4, z 3, the
    // dot products 40 / 100 give 0.4.
    const Vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    const float len2 = glm::dot(ab, ab);
    // A segment without ground length has no direction; 0 picks a and avoids a division by zero.
    if (len2 <= 0) return 0;
    // A p beyond either end is held to that end, so the result stays on the segment.
    return std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f);
}

// The type is tested before the value is read, because reading a text as a double would throw.
bool finite_numbers(const Json& j, std::size_t count) {
    return j.is_array() && j.size() == count && std::all_of(j.begin(), j.end(), [](const Json& e) {
               return e.is_number() && std::isfinite(e.get<double>());
           });
}

// Refusing unlisted keys turns a misspelt optional key, such as "lane" for "lanes", into an error
// instead of a silent default.
std::string unknown_key(const Json& o, const std::unordered_set<std::string>& keys) {
    for (const auto& [key, value] : o.items())
        if (!keys.count(key)) return key;
    return {};
}

}  // namespace

std::optional<RoadGraph> RoadGraph::parse(std::string_view text, const std::string& source,
                                          std::string& error) {
    // Writes the reason after the source name and yields nullopt, so that a check can report and
    // leave in one statement.
    const auto fail = [&](const std::string& what) {
        error = source + ": " + what;
        return std::nullopt;
    };
    Json j;
    if (!parse_json_text(text, source, j, error)) return std::nullopt;
    if (!j.is_object()) return fail("expected a JSON object");
    if (auto k = unknown_key(j, {"name", "nodes", "roads"}); !k.empty())
        return fail("unknown top-level key \"" + k + "\"");
    RoadGraph g;
    if (auto n = j.find("name"); n != j.end()) {
        if (!n->is_string()) return fail("\"name\" must be a text");
        g.name_ = n->get<std::string>();
    }
    const auto nodes = j.find("nodes");
    const auto roads = j.find("roads");
    if (nodes == j.end() || !nodes->is_array()) return fail("\"nodes\" must be an array");
    if (roads == j.end() || !roads->is_array()) return fail("\"roads\" must be an array");

    for (std::size_t i = 0; i < nodes->size(); ++i) {
        const Json& n = (*nodes)[i];
        const std::string at = "node " + std::to_string(i) + ": ";
        if (!n.is_object()) return fail(at + "expected an object");
        if (auto k = unknown_key(n, {"id", "position"}); !k.empty())
            return fail(at + "unknown key \"" + k + "\"");
        const auto id = n.find("id");
        if (id == n.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
            return fail(at + "\"id\" must be a non-empty text");
        // Only the nodes added so far are searched, so the second of two equal ids is the one
        // reported.
        if (g.find(id->get<std::string>()))
            return fail(at + "id \"" + id->get<std::string>() + "\" is used twice");
        const auto p = n.find("position");
        if (p == n.end() || !(finite_numbers(*p, 2) || finite_numbers(*p, 3)))
            return fail(at + "\"position\" must be [x, z] or [x, y, z] in metres");
        // Two numbers are x and z at height 0: [3, 7] becomes (3, 0, 7).
        const Vec3 pos =
            p->size() == 2 ? Vec3((*p)[0].get<float>(), 0, (*p)[1].get<float>())
                           : Vec3((*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>());
        g.nodes_.push_back({id->get<std::string>(), pos});
    }
    // The road loop indexes these lists by node, so they are sized once all nodes are known and
    // before the first road.
    g.roads_at_.resize(g.nodes_.size());
    for (std::size_t i = 0; i < roads->size(); ++i) {
        const Json& r = (*roads)[i];
        const std::string at = "road " + std::to_string(i) + ": ";
        if (!r.is_object()) return fail(at + "expected an object");
        if (auto k = unknown_key(r, {"from", "to", "lanes", "width", "kind"}); !k.empty())
            return fail(at + "unknown key \"" + k + "\"");
        Road road;
        for (const char* end : {"from", "to"}) {
            const auto e = r.find(end);
            if (e == r.end() || !e->is_string())
                return fail(at + "\"" + end + "\" must name a node");
            // The id is resolved to an index here, so a road can only name a node from the same
            // file and later queries need no text lookup.
            const auto index = g.find(e->get<std::string>());
            if (!index) return fail(at + "unknown node \"" + e->get<std::string>() + "\"");
            (std::string_view(end) == "from" ? road.from : road.to) = *index;
        }
        if (road.from == road.to) return fail(at + "a road must join two different nodes");
        // Nodes at the same x and z are refused even when their heights differ, since such a road
        // has no ground direction to project a place onto.
        if (ground_distance(g.nodes_[road.from].position, g.nodes_[road.to].position) < 0.01f)
            return fail(at + "its two nodes stand in one place");
        // A value written as 2.0 is refused as well, because the JSON library holds it as a
        // floating-point number.
        if (auto l = r.find("lanes"); l != r.end()) {
            if (!l->is_number_integer() || l->get<int>() < 1 || l->get<int>() > 8)
                return fail(at + "\"lanes\" must be a whole number from 1 to 8");
            road.lanes = l->get<int>();
        }
        // The default is 4 metres a lane, so 3 lanes give 12; an explicit width below replaces it.
        road.width = 4.0f * road.lanes;
        if (auto w = r.find("width"); w != r.end()) {
            if (!w->is_number() || !(w->get<double>() >= 3 && w->get<double>() <= 40))
                return fail(at + "\"width\" must be from 3 to 40 metres");
            road.width = w->get<float>();
        }
        if (auto k = r.find("kind"); k != r.end()) {
            static const std::unordered_set<std::string> kKinds = {"street", "main", "highway"};
            if (!k->is_string() || !kKinds.count(k->get<std::string>()))
                return fail(at + "\"kind\" must be \"street\", \"main\" or \"highway\"");
            road.kind = k->get<std::string>();
        }
        // The road's index is the size before it is appended. Listing it at both ends is what
        // makes it passable in both directions.
        g.roads_at_[road.from].push_back(g.roads_.size());
        g.roads_at_[road.to].push_back(g.roads_.size());
        g.roads_.push_back(road);
    }
    return g;
}

std::optional<RoadGraph> RoadGraph::load(std::string_view name, std::string& error) {
    const auto file = media::asset_file("roads", name, ".json");
    // The name becomes part of a path, so separators and ".." are refused before the read; they
    // could lead out of the roads folder.
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name.find("..") != std::string_view::npos) {
        error = "road graph \"" + std::string(name) + "\" is not a plain file name in assets/roads";
        return std::nullopt;
    }
    std::string text;
    if (!media::read_file(file, text)) {
        error = file.string() + ": cannot read the road graph";
        return std::nullopt;
    }
    return parse(text, file.string(), error);
}

// A linear scan by exact id. Parsing refuses duplicates, so the first match is the only one.
std::optional<std::size_t> RoadGraph::find(std::string_view id) const {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].id == id) return i;
    return std::nullopt;
}

// The index is not checked; it must be below the number of roads.
float RoadGraph::road_length(std::size_t road) const {
    const Road& r = roads_[road];
    return ground_distance(nodes_[r.from].position, nodes_[r.to].position);
}

std::optional<RoadPoint> RoadGraph::nearest(Vec3 p) const {
    std::optional<RoadPoint> best;
    float best_distance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < roads_.size(); ++i) {
        const Vec3 a = nodes_[roads_[i].from].position, b = nodes_[roads_[i].to].position;
        const float t = nearest_fraction(a, b, p);
        // The fraction comes from the ground plane but is applied to all three axes, so the point
        // gets the road's height there: halfway between heights 2 and 6 it is 4.
        const Vec3 q = a + (b - a) * t;
        const float d = ground_distance(q, p);
        // The strict comparison keeps the road listed first when two are equally near, as at a
        // shared junction.
        if (d < best_distance) {
            best_distance = d;
            best = RoadPoint{i, t, q};
        }
    }
    return best;
}

std::vector<Vec3> RoadGraph::shortest_path(Vec3 from, Vec3 to) const {
    const auto start = nearest(from), end = nearest(to);
    if (!start || !end) return {};
    // On one road no search is needed: the straight stretch between the points cannot be beaten by
    // a detour over other roads.
    if (start->road == end->road) return {start->position, end->position};

    // Dijkstra over the nodes, entered from both ends of the start road.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Marks a node entered straight from the start point; the walk back along came_from ends
    // there.
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<float> dist(nodes_.size(), kInf);
    std::vector<std::size_t> came_from(nodes_.size(), kNone);
    using Entry = std::pair<float, std::size_t>;
    // With std::greater the smallest distance comes out first; the default order would give the
    // largest.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const Road& sr = roads_[start->road];
    const float slen = road_length(start->road);
    // The start lies somewhere on a road, not at a node, so both ends are seeded with the distance
    // to them. On a 100 metre road with along 0.3, from gets 30 and to gets 70.
    for (auto [node, d] :
         {std::pair{sr.from, slen * start->along}, std::pair{sr.to, slen * (1 - start->along)}})
        if (d < dist[node]) {
            dist[node] = d;
            open.push({d, node});
        }
    while (!open.empty()) {
        const auto [d, u] = open.top();
        open.pop();
        // The queue cannot lower an entry in place, so an improved node is pushed again and its
        // older, longer entry is dropped here.
        if (d > dist[u]) continue;
        for (std::size_t r : roads_at_[u]) {
            // The road may be stored in either direction, so the neighbour is whichever end is not
            // u.
            const std::size_t v = roads_[r].from == u ? roads_[r].to : roads_[r].from;
            const float nd = d + road_length(r);
            if (nd < dist[v]) {
                dist[v] = nd;
                came_from[v] = u;
                open.push({nd, v});
            }
        }
    }
    const Road& er = roads_[end->road];
    const float elen = road_length(end->road);
    // The last road can be entered from either end. At 50 metres with along 0.2, coming through
    // from adds 10 and through to adds 40. An end that was not reached stays infinite and loses
    // the comparison.
    const float via_from = dist[er.from] + elen * end->along;
    const float via_to = dist[er.to] + elen * (1 - end->along);
    // Both ways infinite means that no chain of roads joins the two places.
    if (!(std::min(via_from, via_to) < kInf)) return {};
    std::size_t last = via_from <= via_to ? er.from : er.to;

    std::vector<Vec3> corners;
    // Corners are gathered from the end backwards, because came_from points towards the start, and
    // are then reversed.
    corners.push_back(end->position);
    for (std::size_t n = last; n != kNone; n = came_from[n]) corners.push_back(nodes_[n].position);
    corners.push_back(start->position);
    std::reverse(corners.begin(), corners.end());
    // A road point that sits on a node is one corner, not two.
    std::vector<Vec3> path;
    for (const Vec3& c : corners)
        if (path.empty() || glm::length(c - path.back()) > 1e-4f) path.push_back(c);
    // If every corner merged into one, it is repeated so that the result still has a start and an
    // end.
    if (path.size() == 1) path.push_back(path.front());
    return path;
}

// Measures in three dimensions, so slopes count here though they do not in road_length. Fewer than
// two points give 0.
float path_length(const std::vector<Vec3>& points) {
    float total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += glm::length(points[i] - points[i - 1]);
    return total;
}

float distance_to_path(const std::vector<Vec3>& points, Vec3 p) {
    if (points.empty()) return std::numeric_limits<float>::infinity();
    // Starting with the first point covers a path of a single point, which has no segment for the
    // loop.
    float best = ground_distance(points.front(), p);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float t = nearest_fraction(points[i - 1], points[i], p);
        best = std::min(best, ground_distance(points[i - 1] + (points[i] - points[i - 1]) * t, p));
    }
    return best;
}

}  // namespace fb::minimap
