#include "platform/media/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/media/assets.h"

namespace fb::media {

void MeshData::compute_bounds() {
    if (vertices.empty()) {
        bounds_min = bounds_max = Vec3(0);
        return;
    }
    bounds_min = bounds_max = vertices.front().position;
    for (const auto& v : vertices) {
        bounds_min = glm::min(bounds_min, v.position);
        bounds_max = glm::max(bounds_max, v.position);
    }
}

namespace {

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
        const auto first = static_cast<std::uint32_t>(m_.vertices.size());
        for (int j = 0; j <= stacks; ++j) {
            const float v = static_cast<float>(j) / stacks, phi = kPi * v;
            for (int i = 0; i <= slices; ++i) {
                const float u = static_cast<float>(i) / slices, th = 2 * kPi * u;
                const Vec3 n(std::sin(phi) * std::cos(th), -std::cos(phi),
                             std::sin(phi) * std::sin(th));
                vertex(n * radius, n, {u, v}, Vec3(1));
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

  private:
    MeshData& m_;
};

void build_bus(Builder& b) {
    // Length along +Z (front at +Z), 2.5 wide, ~3 high, 11 long; the body colour comes from the
    // material, the windows, bumpers and tyres are darkened by their tint.
    const Vec3 body(1), glass(0.16f, 0.19f, 0.24f), dark(0.12f), light(1.0f, 0.95f, 0.7f);
    const float w = 1.25f, front = 5.5f, back = -5.5f;
    b.box({-w, 0.45f, back}, {w, 1.55f, front}, body, 0.5f);  // lower body
    b.box({-w + 0.03f, 1.55f, back + 0.05f}, {w - 0.03f, 2.6f, front - 0.05f}, glass);
    b.box({-w, 2.6f, back}, {w, 3.0f, front}, body, 0.5f);  // roof
    for (float z = back; z <= front - 1.0f; z += 2.1f)      // window pillars
        b.box({-w, 1.55f, z}, {w, 2.6f, z + 0.22f}, body);
    b.box({-w, 1.55f, front - 0.25f}, {w, 1.7f, front}, body);  // windscreen sill
    b.box({-w - 0.02f, 0.3f, front - 0.1f}, {w + 0.02f, 0.6f, front + 0.12f}, dark);  // bumpers
    b.box({-w - 0.02f, 0.3f, back - 0.12f}, {w + 0.02f, 0.6f, back + 0.1f}, dark);
    for (float x : {-0.85f, 0.85f})  // headlights
        b.box({x - 0.22f, 0.75f, front}, {x + 0.22f, 0.95f, front + 0.05f}, light);
    for (float z : {3.6f, -2.6f, -4.0f})  // six wheels
        for (float x : {-1.08f, 1.08f})
            b.cylinder({x, 0.5f, z}, 0, 0.5f, 0.36f, 12, dark, Vec3(0.55f));
}

}  // namespace

bool build_builtin_mesh(std::string_view name, MeshData& out) {
    out = MeshData{};
    Builder b(out);
    if (name == "cube")
        b.box(Vec3(-0.5f), Vec3(0.5f), Vec3(1));
    else if (name == "sphere")
        b.sphere(0.5f, 18, 12);
    else if (name == "cylinder")
        b.cylinder({0, 0, 0}, 1, 0.5f, 2.0f, 20, Vec3(1), Vec3(1));
    else if (name == "plane")
        b.quad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0}, {1, 1}, Vec3(1));
    else if (name == "quad")
        b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1},
               {1, 1}, Vec3(1));
    else if (name == "wheel")
        b.cylinder({0, 0, 0}, 0, 0.5f, 0.36f, 16, Vec3(0.15f), Vec3(0.6f));
    else if (name == "bus")
        build_bus(b);
    else
        return false;
    out.compute_bounds();
    return true;
}

bool parse_obj(const std::string& text, MeshData& out, std::string& error) {
    out = MeshData{};
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(line_no) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++line_no;
        std::istringstream ls(line);
        std::string kind;
        if (!(ls >> kind) || kind[0] == '#') continue;
        if (kind == "v" || kind == "vn") {
            Vec3 p;
            if (!(ls >> p.x >> p.y >> p.z))
                return fail("expected three numbers after \"" + kind + "\"");
            (kind == "v" ? positions : normals).push_back(p);
        } else if (kind == "vt") {
            Vec2 t;
            if (!(ls >> t.x >> t.y)) return fail("expected two numbers after \"vt\"");
            uvs.push_back(t);
        } else if (kind == "f") {
            std::vector<std::uint32_t> face;
            std::string corner;
            while (ls >> corner) {
                // Position, uv and normal indices (1-based, negative counts from the end);
                // an empty part is no uv or no normal, but a given index must exist.
                int idx[3] = {0, 0, 0};
                bool given[3] = {false, false, false};
                std::size_t at = 0;
                for (int k = 0; k < 3 && at <= corner.size(); ++k) {
                    const std::size_t slash = corner.find('/', at);
                    const std::string part = corner.substr(
                        at, slash == std::string::npos ? std::string::npos : slash - at);
                    if (!part.empty()) {
                        try {
                            idx[k] = std::stoi(part);
                        } catch (...) {
                            return fail("bad face corner \"" + corner + "\"");
                        }
                        given[k] = true;
                    }
                    if (slash == std::string::npos) break;
                    at = slash + 1;
                }
                auto resolve = [](int i, std::size_t n) -> long {
                    const long r = i > 0 ? i - 1 : static_cast<long>(n) + i;
                    return r >= 0 && r < static_cast<long>(n) ? r : -1;
                };
                const long pi = given[0] ? resolve(idx[0], positions.size()) : -1;
                const long ti = given[1] ? resolve(idx[1], uvs.size()) : -1;
                const long ni = given[2] ? resolve(idx[2], normals.size()) : -1;
                if (pi < 0) return fail("face corner \"" + corner + "\" names a missing vertex");
                if ((given[1] && ti < 0) || (given[2] && ni < 0))
                    return fail("face corner \"" + corner + "\" names a missing uv or normal");
                Vertex v{positions[pi], ni >= 0 ? normals[ni] : Vec3(0),
                         ti >= 0 ? uvs[ti] : Vec2(0)};
                out.vertices.push_back(v);
                face.push_back(static_cast<std::uint32_t>(out.vertices.size() - 1));
            }
            if (face.size() < 3) return fail("a face needs at least three corners");
            for (std::size_t i = 1; i + 1 < face.size(); ++i) {
                out.indices.insert(out.indices.end(), {face[0], face[i], face[i + 1]});
                auto& a = out.vertices[face[0]];
                auto& b = out.vertices[face[i]];
                auto& c = out.vertices[face[i + 1]];
                const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
                if (glm::length(n) > 0)
                    for (Vertex* v : {&a, &b, &c})
                        if (v->normal == Vec3(0)) v->normal = glm::normalize(n);
            }
        }
        // Other statements (o, g, s, usemtl, mtllib) do not change the shape.
    }
    if (out.indices.empty()) {
        error = "no faces";
        return false;
    }
    out.compute_bounds();
    return true;
}

MeshLibrary& MeshLibrary::shared() {
    static MeshLibrary library;
    return library;
}

const MeshData* MeshLibrary::get(std::string_view name, std::string* error) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
    if (auto it = failures_.find(name); it != failures_.end()) {
        if (error) *error = it->second;
        return nullptr;
    }
    auto mesh = std::make_unique<MeshData>();
    std::string why;
    if (!build_builtin_mesh(name, *mesh)) {
        const auto path = asset_file("meshes", name, ".obj");
        std::string text;
        if (name.empty() || !read_file(path, text)) {
            why = "no mesh \"" + std::string(name) +
                  "\" (built-in cube, sphere, cylinder, plane, quad, wheel, bus, or " +
                  path.string() + ")";
        } else if (!parse_obj(text, *mesh, why)) {
            why = path.string() + ": " + why;
        }
        if (!why.empty()) {
            failures_.emplace(std::string(name), why);
            if (error) *error = why;
            return nullptr;
        }
    }
    return meshes_.emplace(std::string(name), std::move(mesh)).first->second.get();
}

}  // namespace fb::media
