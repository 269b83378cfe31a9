#include "app/autoplay/lane_path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "platform/minimap/road_graph.h"

namespace fb::autoplay {

namespace {

constexpr float kPi = 3.14159265f;

Vec2 flat(Vec3 p) {
    return {p.x, p.z};
}
Vec3 ground(Vec2 p, float y) {
    return {p.x, y, p.y};
}
// The right of a direction on the ground: forward +z has right +x, as the bus's own axes.
Vec2 right_of(Vec2 d) {
    return {d.y, -d.x};
}
// The signed turn from `in` to `out`, radians, right positive.
float turn_angle(Vec2 in, Vec2 out) {
    return std::atan2(glm::dot(out, right_of(in)), glm::dot(in, out));
}

std::vector<Vec3> without_repeats(const std::vector<Vec3>& points) {
    std::vector<Vec3> out;
    for (const Vec3& p : points)
        if (out.empty() || glm::distance(flat(p), flat(out.back())) > 0.5f) out.push_back(p);
    return out;
}

}  // namespace

std::vector<Vec3> forward_route(const minimap::RoadGraph& graph, Vec3 position, Vec3 forward,
                                Vec3 destination, float turn_room) {
    auto start = graph.nearest(position);
    const auto end = graph.nearest(destination);
    if (!start || !end) return {};
    const auto& nodes = graph.nodes();
    // In a junction several roads are about as near: the bus is on the one it points along.
    const float near = glm::distance(flat(start->position), flat(position)) + 6;
    float best = -1;
    for (std::size_t r = 0; r < graph.roads().size(); ++r) {
        const Vec2 a = flat(nodes[graph.roads()[r].from].position);
        const Vec2 ab = flat(nodes[graph.roads()[r].to].position) - a;
        const float len2 = glm::dot(ab, ab);
        if (len2 < 1e-6f) continue;
        const float t = std::clamp(glm::dot(flat(position) - a, ab) / len2, 0.0f, 1.0f);
        const Vec2 on = a + ab * t;
        if (glm::distance(on, flat(position)) > near) continue;
        const float along = std::abs(glm::dot(ab, flat(forward))) / std::sqrt(len2);
        if (along > best) {
            best = along;
            start = minimap::RoadPoint{r, t, ground(on, position.y)};
        }
    }
    const minimap::Road& sr = graph.roads()[start->road];
    const bool towards_to =
        glm::dot(flat(nodes[sr.to].position - nodes[sr.from].position), flat(forward)) >= 0;
    const std::size_t ahead = towards_to ? sr.to : sr.from, behind = towards_to ? sr.from : sr.to;
    if (end->road == start->road &&
        (towards_to ? end->along >= start->along : end->along <= start->along))
        return without_repeats({start->position, end->position});
    // Too near the junction ahead to turn there: straight over it, and on from the road beyond.
    if (glm::distance(flat(nodes[ahead].position), flat(position)) < turn_room) {
        const Vec2 heading = glm::normalize(flat(nodes[ahead].position) - flat(start->position) +
                                            flat(forward) * 1e-3f);
        for (std::size_t r = 0; r < graph.roads().size(); ++r) {
            const minimap::Road& road = graph.roads()[r];
            if (r == start->road || (road.from != ahead && road.to != ahead)) continue;
            const std::size_t far = road.from == ahead ? road.to : road.from;
            const Vec2 dir =
                glm::normalize(flat(nodes[far].position) - flat(nodes[ahead].position));
            if (glm::dot(dir, heading) < 0.9f) continue;
            const Vec3 beyond = nodes[ahead].position + ground(dir, 0) * 2.0f;
            auto rest = forward_route(graph, beyond, ground(dir, 0), destination, 0);
            if (rest.empty()) break;
            rest.front() = nodes[ahead].position;
            rest.insert(rest.begin(), start->position);
            return without_repeats(rest);
        }
    }

    // Shortest ways from the junction ahead, never back along the road the bus is on.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<float> dist(nodes.size(), kInf);
    std::vector<std::size_t> came_from(nodes.size(), kNone);
    using Entry = std::pair<float, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    dist[ahead] = 0;
    open.push({0, ahead});
    while (!open.empty()) {
        const auto [d, u] = open.top();
        open.pop();
        if (d > dist[u]) continue;
        for (std::size_t r = 0; r < graph.roads().size(); ++r) {
            const minimap::Road& road = graph.roads()[r];
            if (r == start->road || (road.from != u && road.to != u)) continue;
            const std::size_t v = road.from == u ? road.to : road.from;
            if (d + graph.road_length(r) < dist[v]) {
                dist[v] = d + graph.road_length(r);
                came_from[v] = u;
                open.push({dist[v], v});
            }
        }
    }
    const minimap::Road& er = graph.roads()[end->road];
    const float elen = graph.road_length(end->road);
    float via_from = dist[er.from] + elen * end->along;
    float via_to = dist[er.to] + elen * (1 - end->along);
    if (end->road == start->road) {  // behind on this road: come back to it from the far end
        (er.from == behind ? via_to : via_from) = kInf;
    }
    if (!(std::min(via_from, via_to) < kInf)) return {};
    std::vector<Vec3> corners{end->position};
    for (std::size_t n = via_from <= via_to ? er.from : er.to; n != kNone; n = came_from[n])
        corners.push_back(nodes[n].position);
    corners.push_back(start->position);
    std::reverse(corners.begin(), corners.end());
    return without_repeats(corners);
}

CornerLine corner_line(bool right_turn, float width_in, float width_out, const BusShape& bus,
                       const LaneSettings& k) {
    // Worked as a right-hand corner, offsets measured toward the outside of the turn (the left):
    // the road in runs along +z at x = -in, the road out along +x at z = out, the arc's centre at
    // (radius - in, out - radius), the inner kerb's corner at (width_in/2, -width_out/2).
    const float hw = bus.half_width, room_in = width_in / 2, room_out = width_out / 2;
    const float wanted = right_turn ? -k.keep_right : k.keep_right;  // the right-hand lane
    const float lane_in = room_in - hw - 0.3f, lane_out = room_out - hw - 0.3f;
    CornerLine best;
    float best_short = std::numeric_limits<float>::max();
    const float tightest = std::max(1.1f * bus.min_radius, 9.0f);
    for (float r = tightest; r <= tightest + 10; r += 0.5f) {
        // The front swings out past the road out's far kerb, the back past the road in's.
        const float out_hi =
            std::min(lane_out, room_out + k.overhang - (std::hypot(r + hw, bus.front) - r));
        const float in_hi =
            std::min(lane_in, room_in + k.overhang + r - std::hypot(r + hw, bus.back));
        // The inner side of the bus (r - hw about the centre) passes outside the inner corner.
        const float inner = r - hw - 0.5f;
        auto in_needed = [&](float out) {
            const float dz = std::max(r - out - room_out, 0.0f);
            const float left = inner * inner - dz * dz;
            return left < 0 ? std::numeric_limits<float>::max() : r - room_in - std::sqrt(left);
        };
        const float in_lo = in_needed(out_hi);
        const float short_by = in_lo - in_hi;
        if (short_by <= 0) {
            CornerLine c;
            c.radius = r;
            c.in = std::clamp(wanted, std::max(in_lo, -lane_in), in_hi);
            // The way out as near the right-hand lane as the inner corner then allows.
            const float dx = std::max(r - c.in - room_in, 0.0f);
            const float left = inner * inner - dx * dx;
            const float out_lo = left < 0 ? out_hi : r - room_out - std::sqrt(left);
            c.out = std::clamp(wanted, std::max(out_lo, -lane_out), out_hi);
            best = c;
            best_short = 0;
            break;
        }
        if (short_by < best_short) {  // no line fits: the one that cuts the corner least
            best_short = short_by;
            best = {in_hi, out_hi, r};
        }
    }
    const float side = right_turn ? -1.0f : 1.0f;  // back to metres right of the centre
    return {side * best.in, side * best.out, best.radius};
}

std::vector<Vec3> lane_path(const std::vector<Vec3>& raw, const std::vector<float>& widths,
                            const BusShape& bus, const LaneSettings& k) {
    const std::vector<Vec3> c = without_repeats(raw);
    if (c.size() < 2) return c;
    const std::size_t n = c.size() - 1;  // pieces of road
    std::vector<Vec2> dir(n);
    std::vector<float> len(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 d = flat(c[i + 1]) - flat(c[i]);
        len[i] = glm::length(d);
        dir[i] = d / len[i];
    }

    // The line before rounding: its points and the radius each is to be rounded with.
    std::vector<Vec3> line;
    std::vector<float> radius;
    auto add = [&](Vec2 p, float y, float r) {
        line.push_back(ground(p, y));
        radius.push_back(r);
    };
    constexpr float kGentle = 40;  // m, moving across between lanes
    // How far right of the centre the line is at each end of each piece.
    std::vector<float> keep_in(n, k.keep_right), keep_out(n, k.keep_right);
    std::vector<float> round(n + 1, 0);
    auto width = [&](std::size_t i) { return i < widths.size() ? widths[i] : 8.0f; };
    for (std::size_t j = 1; j < n; ++j) {
        const float turn = turn_angle(dir[j - 1], dir[j]);
        const float share = std::min(std::abs(turn) / (kPi / 2), 1.0f);
        const CornerLine line = corner_line(turn > 0, width(j - 1), width(j), bus, k);
        keep_out[j - 1] = k.keep_right + (line.in - k.keep_right) * share;
        keep_in[j] = k.keep_right + (line.out - k.keep_right) * share;
        round[j] = line.radius;
    }
    keep_out[n - 1] = k.end_keep;
    add(flat(c[0]) + right_of(dir[0]) * keep_in[0], c[0].y, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = flat(c[i]), r = right_of(dir[i]);
        if (len[i] > 2 * k.approach + 2) {
            add(a + dir[i] * k.approach + r * k.keep_right, c[i].y, kGentle);
            add(a + dir[i] * (len[i] - k.approach) + r * k.keep_right, c[i].y, kGentle);
        } else if (i > 0 && i + 1 < n) {  // a short piece between two corners
            add(a + dir[i] * (len[i] / 2) + r * ((keep_in[i] + keep_out[i]) / 2), c[i].y, kGentle);
        }
        if (i + 1 == n) {
            add(flat(c[n]) + r * keep_out[i], c[n].y, 0);
        } else {
            // Where the line along this piece meets the line along the next, near the corner.
            const Vec2 r2 = right_of(dir[i + 1]);
            const Vec2 p1 = flat(c[i + 1]) + r * keep_out[i],
                       p2 = flat(c[i + 1]) + r2 * keep_in[i + 1];
            const float cross = dir[i].x * dir[i + 1].y - dir[i].y * dir[i + 1].x;
            Vec2 meet = (p1 + p2) * 0.5f;
            if (std::abs(cross) > 0.2f) {
                const Vec2 gap = p2 - p1;
                const float t = (gap.x * dir[i + 1].y - gap.y * dir[i + 1].x) / cross;
                meet = p1 + dir[i] * t;
            }
            add(meet, c[i + 1].y, round[i + 1]);
        }
    }

    // Every bend of the line rounded into an arc of its radius (less where the pieces beside it
    // are too short for that).
    std::vector<Vec3> out{line.front()};
    for (std::size_t v = 1; v + 1 < line.size(); ++v) {
        const Vec2 p = flat(line[v]);
        const Vec2 in = p - flat(line[v - 1]), next = flat(line[v + 1]) - p;
        const float li = glm::length(in), lo = glm::length(next);
        if (li < 1e-3f || lo < 1e-3f) continue;
        const Vec2 u = in / li, w = next / lo;
        const float turn = turn_angle(u, w);
        if (std::abs(turn) < 0.03f) {
            out.push_back(line[v]);
            continue;
        }
        const float half = std::tan(std::abs(turn) / 2);
        // Two bends share the piece between them; the first and the last piece are one bend's.
        const float room_in = v == 1 ? li : li / 2, room_out = v + 2 == line.size() ? lo : lo / 2;
        const float tangent = std::min({radius[v] * half, room_in, room_out});
        const float r = tangent / half;
        const float side = turn > 0 ? 1.0f : -1.0f;
        const Vec2 from = p - u * tangent;
        const Vec2 centre = from + right_of(u) * (side * r);
        const int steps = std::max(2, static_cast<int>(std::ceil(r * std::abs(turn) / k.spacing)));
        for (int s = 0; s <= steps; ++s) {
            const float a = turn * static_cast<float>(s) / static_cast<float>(steps);
            const Vec2 d = u * std::cos(a) + right_of(u) * std::sin(a);
            out.push_back(ground(centre - right_of(d) * (side * r), line[v].y));
        }
    }
    out.push_back(line.back());
    return without_repeats(out);
}

}  // namespace fb::autoplay
