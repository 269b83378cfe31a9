/*
 * Turns a mesh name into triangles on the CPU. MeshLibrary::get looks in its two maps first, then
 * asks build_builtin_mesh, and last reads an OBJ file through parse_obj; meshes and failures are
 * both remembered. Either builder empties its output before filling it and computes the bounds
 * once the shape is complete. The maps are changed without a lock, so calls to get must not
 * overlap.
 */
#include "platform/media/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/media/assets.h"
#include "platform/media/bus_mesh.h"
#include "platform/media/mesh_builder.h"
#include "platform/media/scenery_mesh.h"

namespace fb::media {

// The bounds are not kept up to date by themselves: call this again after changing vertices. An
// empty mesh gets a zero-sized box at the origin.
void MeshData::compute_bounds() {
    if (vertices.empty()) {
        bounds_min = bounds_max = Vec3(0);
        return;
    }
    // Starts from a real vertex because starting from zero would pull the origin into the box: a
    // mesh spanning x 3 to 5 would report 0 to 5.
    bounds_min = bounds_max = vertices.front().position;
    for (const auto& v : vertices) {
        bounds_min = glm::min(bounds_min, v.position);
        bounds_max = glm::max(bounds_max, v.position);
    }
}

namespace {

void build_bus(Builder& b) {
    // Length along +Z (front at +Z), 2.5 wide, ~3 high, 11 long; the body colour comes from the
    // material, the windows, bumpers and tyres are darkened by their tint.
    const Vec3 body(1), glass(0.16f, 0.19f, 0.24f), dark(0.12f), light(1.0f, 0.95f, 0.7f);
    const float w = 1.25f, front = 5.5f, back = -5.5f;
    // The 0.5 repeats the texture every two units, so a long side of 11 by 1.1 gets 5.5 by 0.55
    // repeats instead of one stretched copy.
    b.box({-w, 0.45f, back}, {w, 1.55f, front}, body, 0.5f);  // lower body
    // The glass sits 0.03 inside the sides and 0.05 inside the ends, so the pillars and sill stand
    // proud of it and no faces share a plane.
    b.box({-w + 0.03f, 1.55f, back + 0.05f}, {w - 0.03f, 2.6f, front - 0.05f}, glass);
    b.box({-w, 2.6f, back}, {w, 3.0f, front}, body, 0.5f);  // roof
    // Places pillars at z -5.5, -3.4, -1.3, 0.8 and 2.9; the next, at 5.0, is past the limit of
    // 4.5, which leaves the front to the windscreen.
    for (float z = back; z <= front - 1.0f; z += 2.1f)      // window pillars
        b.box({-w, 1.55f, z}, {w, 2.6f, z + 0.22f}, body);
    b.box({-w, 1.55f, front - 0.25f}, {w, 1.7f, front}, body);  // windscreen sill
    b.box({-w - 0.02f, 0.3f, front - 0.1f}, {w + 0.02f, 0.6f, front + 0.12f}, dark);  // bumpers
    b.box({-w - 0.02f, 0.3f, back - 0.12f}, {w + 0.02f, 0.6f, back + 0.1f}, dark);
    for (float x : {-0.85f, 0.85f})  // headlights
        b.box({x - 0.22f, 0.75f, front}, {x + 0.22f, 0.95f, front + 0.05f}, light);
    // Radius 0.5 at height 0.5 rests the tyres on y = 0. Each spans 0.90 to 1.26 from the middle,
    // so its outer cap shows 0.01 beyond the body side at 1.25.
    for (float z : {3.6f, -2.6f, -4.0f})  // six wheels
        for (float x : {-1.08f, 1.08f})
            b.cylinder({x, 0.5f, z}, 0, 0.5f, 0.36f, 12, dark, Vec3(0.55f));
}

}  // namespace

// Basic shapes are matched first, then bus parts, then scenery, so an earlier name hides a later
// one. The builders only append; the bounds are computed here for whichever one matched.
bool build_builtin_mesh(std::string_view name, MeshData& out) {
    out = MeshData{};
    Builder b(out);
    if (name == "cube")
        b.box(Vec3(-0.5f), Vec3(0.5f), Vec3(1));
    else if (name == "sphere")
        b.sphere(0.5f, 12, 8);
    else if (name == "cylinder")
        b.cylinder({0, 0, 0}, 1, 0.5f, 2.0f, 12, Vec3(1), Vec3(1));
    else if (name == "plane")
        b.quad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0}, {1, 1}, Vec3(1));
    else if (name == "quad")
        b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1},
               {1, 1}, Vec3(1));
    else if (name == "wheel")
        b.cylinder({0, 0, 0}, 0, 0.5f, 0.36f, 16, Vec3(0.15f), Vec3(0.6f));
    else if (name == "bus")
        build_bus(b);
    else if (!build_bus_mesh(name, out) && !build_scenery_mesh(name, out))
        return false;
    out.compute_bounds();
    return true;
}

// Each face corner becomes its own vertex, even when positions repeat, so faces without normals
// come out flat-shaded: a four-cornered face adds 4 vertices and 6 indices. Indices can refer only
// to statements above the face. On failure `out` may hold part of the mesh.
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
                // Kept apart from idx because a written 0 differs from an empty part: "1//2"
                // simply has no uv, while "1/0/2" is an error.
                bool given[3] = {false, false, false};
                std::size_t at = 0;
                // For "3//7" the parts are "3", "" and "7". A trailing slash leaves `at` equal to
                // the size, where substr still legally returns an empty part.
                for (int k = 0; k < 3 && at <= corner.size(); ++k) {
                    const std::size_t slash = corner.find('/', at);
                    const std::string part = corner.substr(
                        at, slash == std::string::npos ? std::string::npos : slash - at);
                    if (!part.empty()) {
                        try {
                            // std::stoi throws both for text that is not a number and for one too
                            // large for int; either becomes an error naming the corner.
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
                    // With 8 entries, 1 gives 0, -1 gives 7, and both 0 (which gives 8) and -9
                    // fall outside and give -1.
                    const long r = i > 0 ? i - 1 : static_cast<long>(n) + i;
                    return r >= 0 && r < static_cast<long>(n) ? r : -1;
                };
                const long pi = given[0] ? resolve(idx[0], positions.size()) : -1;
                const long ti = given[1] ? resolve(idx[1], uvs.size()) : -1;
                const long ni = given[2] ? resolve(idx[2], normals.size()) : -1;
                if (pi < 0) return fail("face corner \"" + corner + "\" names a missing vertex");
                if ((given[1] && ti < 0) || (given[2] && ni < 0))
                    return fail("face corner \"" + corner + "\" names a missing uv or normal");
                // A zero normal marks a corner without one; the triangle loop below fills it in.
                Vertex v{positions[pi], ni >= 0 ? normals[ni] : Vec3(0),
                         ti >= 0 ? uvs[ti] : Vec2(0)};
                out.vertices.push_back(v);
                face.push_back(static_cast<std::uint32_t>(out.vertices.size() - 1));
            }
            if (face.size() < 3) return fail("a face needs at least three corners");
            // Splits the polygon into a fan around its first corner: five corners give 0-1-2,
            // 0-2-3 and 0-3-4. This suits convex faces, and the file's winding is kept.
            for (std::size_t i = 1; i + 1 < face.size(); ++i) {
                out.indices.insert(out.indices.end(), {face[0], face[i], face[i + 1]});
                auto& a = out.vertices[face[0]];
                auto& b = out.vertices[face[i]];
                auto& c = out.vertices[face[i + 1]];
                const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
                // A triangle without area has no direction, and normalizing zero would give NaN.
                // Its corners stay at zero so that a later triangle of the fan can still set them;
                // the first one with area wins.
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

// The returned pointer stays valid as long as the library, since entries are held by unique_ptr
// and not removed. A failure is remembered too, so a file added after a failed request is not
// picked up. `error` is written only on failure.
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
                  "\" (built-in cube, sphere, cylinder, plane, quad, wheel, bus, a bus part, "
                  "scenery, or " +
                  path.string() + ")";
        } else if (!parse_obj(text, *mesh, why)) {
            why = path.string() + ": " + why;
        }
        // An empty `why` means success, which relies on parse_obj leaving its error text alone
        // when it succeeds.
        if (!why.empty()) {
            failures_.emplace(std::string(name), why);
            if (error) *error = why;
            return nullptr;
        }
    }
    return meshes_.emplace(std::string(name), std::move(mesh)).first->second.get();
}

}  // namespace fb::media
