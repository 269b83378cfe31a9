// Mesh data on the CPU: the built-in low-poly shapes made in code ("cube", "sphere", "cylinder",
// "plane", "quad", "wheel", "bus") and meshes read from OBJ files of assets/meshes. The shared
// library makes each mesh once, on first use; the renderer uploads what it finds there.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace fb::media {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Vec3 tint{1, 1, 1};  ///< multiplies the material colour (a bus's dark windows)
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  ///< triangles, counter-clockwise seen from outside
    Vec3 bounds_min{0, 0, 0}, bounds_max{0, 0, 0};
    void compute_bounds();
};

/// A built-in shape by name; false when the name is not one.
bool build_builtin_mesh(std::string_view name, MeshData& out);
/// Reads Wavefront OBJ text (v, vt, vn, f with polygons); false with `error` (line number and
/// what is wrong) when it cannot.
bool parse_obj(const std::string& text, MeshData& out, std::string& error);

class MeshLibrary {
  public:
    static MeshLibrary& shared();
    /// The mesh of a built-in name or an OBJ file of assets/meshes; nullptr with `error` set.
    const MeshData* get(std::string_view name, std::string* error = nullptr);

  private:
    std::map<std::string, std::unique_ptr<MeshData>, std::less<>> meshes_;
    std::map<std::string, std::string, std::less<>> failures_;
};

}  // namespace fb::media
