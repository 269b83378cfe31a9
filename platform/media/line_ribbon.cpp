#include "platform/media/line_ribbon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/media/mesh_data.h"

namespace fb::media {

namespace {

/// Points closer than this (metres, across the ground) count as one.
constexpr float kSamePoint = 0.01f;

/// FNV-1a over raw bytes.
void mix(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

/// The horizontal unit direction from a to b, or nullopt-like zero when they are stacked.
Vec3 flat_direction(Vec3 a, Vec3 b) {
    Vec3 d(b.x - a.x, 0, b.z - a.z);
    const float len = glm::length(d);
    return len > 1e-5f ? d / len : Vec3(0);
}

/// The right-hand side of a horizontal direction (+X is right of +Z in the scene's axes).
Vec3 right_of(Vec3 d) {
    return {d.z, 0, -d.x};
}

}  // namespace

void LineRibbon::set_points(const std::vector<Vec3>& points) {
    positions.items().assign(points.begin(), points.end());
}

std::uint64_t LineRibbon::shape_key() const {
    std::uint64_t h = 1469598103934665603ull;
    for (const Vec3& p : positions) mix(h, &p, sizeof p);
    mix(h, &width, sizeof width);
    mix(h, &lift, sizeof lift);
    mix(h, &useWorldSpace, sizeof useWorldSpace);
    if (!useWorldSpace) {
        const glm::mat4 m = transform().world_matrix();
        mix(h, &m, sizeof m);
    }
    return h;
}

void LineRibbon::build_mesh(MeshData& out) const {
    out.vertices.clear();
    out.indices.clear();
    // World points, without repeats (a repeated point has no direction).
    std::vector<Vec3> pts;
    pts.reserve(positions.size());
    const glm::mat4 model = useWorldSpace ? glm::mat4(1) : transform().world_matrix();
    for (const Vec3& p : positions) {
        const Vec3 w = Vec3(model * glm::vec4(p, 1));
        if (pts.empty() ||
            glm::length(Vec3(w.x - pts.back().x, 0, w.z - pts.back().z)) > kSamePoint)
            pts.push_back(w);
    }
    if (pts.size() < 2 || !(width > 0)) {
        out.compute_bounds();
        return;
    }
    const float half = width * 0.5f;
    float along = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec3 in = i > 0 ? flat_direction(pts[i - 1], pts[i]) : Vec3(0);
        const Vec3 outward = i + 1 < pts.size() ? flat_direction(pts[i], pts[i + 1]) : Vec3(0);
        Vec3 side;
        float stretch = 1;
        if (i == 0) {
            side = right_of(outward);
        } else if (i + 1 == pts.size()) {
            side = right_of(in);
        } else {
            // Mitre: the mean of both sides, lengthened so the band keeps its width.
            const Vec3 sum = right_of(in) + right_of(outward);
            const float len = glm::length(sum);
            side = len > 1e-4f ? sum / len : right_of(in);
            const float c = glm::dot(side, right_of(in));
            stretch = std::min(c > 1e-3f ? 1 / c : 2.0f, 2.0f);
        }
        if (i > 0) along += glm::length(pts[i] - pts[i - 1]);
        const Vec3 centre = pts[i] + Vec3(0, lift, 0);
        const Vec3 offset = side * (half * stretch);
        const float v = along / width;
        out.vertices.push_back({centre - offset, {0, 1, 0}, {0, v}, {1, 1, 1}});
        out.vertices.push_back({centre + offset, {0, 1, 0}, {1, v}, {1, 1, 1}});
    }
    for (std::uint32_t i = 0; i + 1 < pts.size(); ++i) {
        const std::uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        // Counter-clockwise seen from above (the face points up), as every mesh's front is.
        auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            const Vec3 pa = out.vertices[a].position, pb = out.vertices[b].position,
                       pc = out.vertices[c].position;
            if (glm::cross(pb - pa, pc - pa).y < 0) std::swap(b, c);
            out.indices.insert(out.indices.end(), {a, b, c});
        };
        tri(l0, r0, r1);
        tri(l0, r1, l1);
    }
    out.compute_bounds();
}

void LineRibbon::describe(ClassBuilder<LineRibbon>& c) {
    c.field("positions", &LineRibbon::positions);
    c.field("useWorldSpace", &LineRibbon::useWorldSpace);
    c.field("width", &LineRibbon::width);
    c.field("lift", &LineRibbon::lift);
    c.field("color", &LineRibbon::color);
    c.field("layer", &LineRibbon::layer);
}

}  // namespace fb::media
