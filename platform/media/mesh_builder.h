// The shape builder behind the built-in meshes: quads, boxes, bevelled boxes, cylinders,
// ellipsoids and rings appended to a MeshData with consistent winding. Internal to platform/media
// (the bus and scenery meshes use it); game code asks the MeshLibrary for meshes by name.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/media/mesh_data.h"

namespace fb::media {

constexpr float kPi = 3.14159265358979f;

/// Builds meshes from quads and triangles, keeping the winding consistent with the normal.
class Builder {
  public:
    explicit Builder(MeshData& m) : m_(m) {}

    std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv, Vec3 tint) {
        m_.vertices.push_back({p, n, uv, tint});
        return static_cast<std::uint32_t>(m_.vertices.size() - 1);
    }
    /// A triangle facing `outward` (its order is flipped if needed).
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 outward) {
        const Vec3 pa = m_.vertices[a].position, pb = m_.vertices[b].position,
                   pc = m_.vertices[c].position;
        if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
        m_.indices.insert(m_.indices.end(), {a, b, c});
    }
    /// A flat quad p0..p3 (in order around its edge) facing `n`.
    void quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, Vec2 uv_size, Vec3 tint) {
        const auto a = vertex(p0, n, {0, 0}, tint), b = vertex(p1, n, {uv_size.x, 0}, tint),
                   c = vertex(p2, n, uv_size, tint), d = vertex(p3, n, {0, uv_size.y}, tint);
        triangle(a, b, c, n);
        triangle(a, c, d, n);
    }
    /// An axis-aligned box; `uv_per_unit` 0 gives each face the whole texture.
    void box(Vec3 lo, Vec3 hi, Vec3 tint, float uv_per_unit = 0) {
        const Vec3 s = hi - lo;
        auto uv = [&](float u, float v) {
            return uv_per_unit > 0 ? Vec2(u, v) * uv_per_unit : Vec2(1, 1);
        };
        quad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z},
             {1, 0, 0}, uv(s.z, s.y), tint);
        quad({lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z},
             {-1, 0, 0}, uv(s.z, s.y), tint);
        quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
             {0, 1, 0}, uv(s.x, s.z), tint);
        quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z},
             {0, -1, 0}, uv(s.x, s.z), tint);
        quad({hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z},
             {0, 0, 1}, uv(s.x, s.y), tint);
        quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
             {0, 0, -1}, uv(s.x, s.y), tint);
    }
    /// A closed cylinder along `axis` (0 x, 1 y, 2 z) centred at `c`.
    void cylinder(Vec3 c, int axis, float radius, float length, int segments, Vec3 side_tint,
                  Vec3 cap_tint) {
        auto place = [&](float a, float r, float along) {
            Vec3 p;
            const float u = std::cos(a) * r, v = std::sin(a) * r;
            if (axis == 0)
                p = {along, u, v};
            else if (axis == 1)
                p = {u, along, v};
            else
                p = {u, v, along};
            return c + p;
        };
        Vec3 ax(0);
        ax[axis] = 1;
        const float h = length / 2;
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
            const Vec3 n0 = glm::normalize(place(a0, 1, 0) - c),
                       n1 = glm::normalize(place(a1, 1, 0) - c);
            const float u0 = static_cast<float>(i) / segments,
                        u1 = static_cast<float>(i + 1) / segments;
            const auto a = vertex(place(a0, radius, -h), n0, {u0, 0}, side_tint);
            const auto b = vertex(place(a1, radius, -h), n1, {u1, 0}, side_tint);
            const auto d = vertex(place(a1, radius, h), n1, {u1, 1}, side_tint);
            const auto e = vertex(place(a0, radius, h), n0, {u0, 1}, side_tint);
            const Vec3 mid = glm::normalize(n0 + n1);
            triangle(a, b, d, mid);
            triangle(a, d, e, mid);
            for (float side : {-1.0f, 1.0f}) {
                const Vec3 n = ax * side;
                const auto o = vertex(c + ax * (h * side), n, {0.5f, 0.5f}, cap_tint);
                const auto p = vertex(place(a0, radius, h * side), n,
                                      {0.5f + std::cos(a0) / 2, 0.5f + std::sin(a0) / 2}, cap_tint);
                const auto q = vertex(place(a1, radius, h * side), n,
                                      {0.5f + std::cos(a1) / 2, 0.5f + std::sin(a1) / 2}, cap_tint);
                triangle(o, p, q, n);
            }
        }
    }
    void sphere(float radius, int slices, int stacks) {
        sphere({0, 0, 0}, Vec3(radius), slices, stacks, Vec3(1));
    }
    /// An ellipsoid of `radii` around `c` (a tree's canopy, a driver's head).
    void sphere(Vec3 c, Vec3 radii, int slices, int stacks, Vec3 tint) {
        const auto first = static_cast<std::uint32_t>(m_.vertices.size());
        for (int j = 0; j <= stacks; ++j) {
            const float v = static_cast<float>(j) / stacks, phi = kPi * v;
            for (int i = 0; i <= slices; ++i) {
                const float u = static_cast<float>(i) / slices, th = 2 * kPi * u;
                const Vec3 n(std::sin(phi) * std::cos(th), -std::cos(phi),
                             std::sin(phi) * std::sin(th));
                vertex(c + n * radii, glm::normalize(n / radii), {u, v}, tint);
            }
        }
        for (int j = 0; j < stacks; ++j)
            for (int i = 0; i < slices; ++i) {
                const std::uint32_t a = first + j * (slices + 1) + i, b = a + 1,
                                    d = a + (slices + 1), e = d + 1;
                const Vec3 out = m_.vertices[a].normal + m_.vertices[e].normal;
                if (j != 0) triangle(a, b, e, out);
                if (j != stacks - 1) triangle(a, e, d, out);
            }
    }

    /// A box with every edge chamfered by `bevel` (the rounded look of a bus body, low-poly):
    /// rings of the chamfered cross-section lofted along Z, flat-shaded.
    void bevel_box(Vec3 lo, Vec3 hi, float bevel, Vec3 tint) {
        const float b = std::min({bevel, (hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2});
        const Vec3 centre = (lo + hi) * 0.5f;
        // Cross-section at inset `in` (0 the full outline), counter-clockwise in X-Y.
        auto ring = [&](float in, float z) {
            const float x0 = lo.x + in, x1 = hi.x - in, y0 = lo.y + in, y1 = hi.y - in, c = b;
            return std::array<Vec3, 8>{Vec3{x0 + c, y0, z}, {x1 - c, y0, z}, {x1, y0 + c, z},
                                       {x1, y1 - c, z},     {x1 - c, y1, z}, {x0 + c, y1, z},
                                       {x0, y1 - c, z},     {x0, y0 + c, z}};
        };
        const std::array<std::array<Vec3, 8>, 4> rings{ring(b * 0.6f, lo.z), ring(0, lo.z + b),
                                                       ring(0, hi.z - b), ring(b * 0.6f, hi.z)};
        for (std::size_t r = 0; r + 1 < rings.size(); ++r)
            for (std::size_t i = 0; i < 8; ++i) {
                const std::size_t j = (i + 1) % 8;
                face({rings[r][i], rings[r][j], rings[r + 1][j], rings[r + 1][i]}, centre, tint);
            }
        for (std::size_t end : {std::size_t{0}, std::size_t{3}}) {
            const Vec3 n{0, 0, end == 0 ? -1.0f : 1.0f};
            const Vec3 mid = (rings[end][0] + rings[end][4]) * 0.5f;
            const auto m = vertex(mid, n, {0.5f, 0.5f}, tint);
            for (std::size_t i = 0; i < 8; ++i) {
                const auto p = vertex(rings[end][i], n, {0, 0}, tint);
                const auto q = vertex(rings[end][(i + 1) % 8], n, {1, 0}, tint);
                triangle(m, p, q, n);
            }
        }
    }
    /// A flat four-cornered face, its normal pointing away from `inside`.
    void face(std::array<Vec3, 4> p, Vec3 inside, Vec3 tint) {
        Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        if (glm::length(n) < 1e-8f) n = glm::cross(p[2] - p[0], p[3] - p[0]);
        if (glm::length(n) < 1e-8f) return;
        n = glm::normalize(n);
        if (glm::dot(n, (p[0] + p[2]) * 0.5f - inside) < 0) n = -n;
        const auto a = vertex(p[0], n, {0, 0}, tint), b = vertex(p[1], n, {1, 0}, tint),
                   c = vertex(p[2], n, {1, 1}, tint), d = vertex(p[3], n, {0, 1}, tint);
        triangle(a, b, c, n);
        triangle(a, c, d, n);
    }
    /// A flat ring (or disc, `inner` 0) in the plane x = `x`, facing `side` (+1 / -1) along X,
    /// from angle `a0` to `a1` (radians, 0 toward +Z, pi/2 up).
    void ring_x(Vec3 c, float inner, float outer, float a0, float a1, int segments, float side,
                Vec3 tint) {
        const Vec3 n{side, 0, 0};
        auto at = [&](float a, float r) { return c + Vec3{0, std::sin(a) * r, std::cos(a) * r}; };
        for (int i = 0; i < segments; ++i) {
            const float t0 = a0 + (a1 - a0) * i / segments,
                        t1 = a0 + (a1 - a0) * (i + 1) / segments;
            const auto p = vertex(at(t0, inner), n, {0, 0}, tint),
                       q = vertex(at(t1, inner), n, {1, 0}, tint),
                       r = vertex(at(t1, outer), n, {1, 1}, tint),
                       s = vertex(at(t0, outer), n, {0, 1}, tint);
            if (inner > 0) triangle(p, q, r, n);
            triangle(p, r, s, n);
        }
    }
    MeshData& mesh() { return m_; }

  private:
    MeshData& m_;
};

}  // namespace fb::media
