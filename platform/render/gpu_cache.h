// GPU copies of meshes and textures, uploaded on first use from the shared CPU libraries of
// platform/media and kept until the renderer that owns the cache is destroyed (with its GL
// context current). A name that cannot be found is reported once to the log. Internal.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace fb {
class Log;
}

namespace fb::media {
struct MeshData;
}

namespace fb::render {

struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;  ///< vao 0: the mesh could not be made (reported)
    int index_count = 0;
    Vec3 centre{0, 0, 0};  ///< of the bounding sphere, in the mesh's own space
    float radius = 0;
    const media::MeshData* data = nullptr;  ///< the CPU copy of a library mesh
};

/// Fills `mesh`'s vertex and index buffers with `data` under the usage hint given
/// (GL_STATIC_DRAW and the like), making its vertex array first, with the attribute layout of
/// media::Vertex that the scene shaders read, if it has none; sets its index count. Leaves the
/// vertex array bound.
void upload_mesh(GpuMesh& mesh, const media::MeshData& data, unsigned usage);

struct GpuTexture {
    unsigned id = 0;  ///< 0: the texture could not be made (reported)
    int width = 0, height = 0;
};

class GpuCache {
  public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    /// The mesh of a MeshRenderer's `mesh` name, or nullptr (logged once) when there is none.
    const GpuMesh* mesh(std::string_view name, Log& log);
    /// A texture of assets/<folder> or a built-in one, or nullptr (logged once).
    const GpuTexture* texture(std::string_view folder, std::string_view name, Log& log);
    /// A 1×1 white texture, for untextured draws.
    unsigned white() const { return white_; }

  private:
    // Looked up by string_view every frame, so a draw never builds a key string; a name that
    // failed stays in with a zero id, so it is looked for (and reported) only once.
    using Textures = std::map<std::string, GpuTexture, std::less<>>;
    std::map<std::string, GpuMesh, std::less<>> meshes_;
    std::map<std::string, Textures, std::less<>> textures_;  // by folder, then name
    unsigned white_ = 0;
};

}  // namespace fb::render
