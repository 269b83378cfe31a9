// Merges the small meshes a camera draws one by one (a bus's lamps and wheels, passengers,
// cars, shadows) into one draw per look: the software rasteriser pays far more for a draw than
// for a few hundred vertices. Each frame the members' vertices are moved into world space with
// their colour and texture scale and offset baked in, as a static batch does once, into
// buffers kept across frames (no heap allocation once they have grown). Owned by the scene
// renderer; made and destroyed with its GL context current.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/media/mesh_data.h"
#include "platform/render/gpu_cache.h"

namespace fb::render {

class MergedDraws {
  public:
    /// Meshes of at most this many triangles are merged.
    static constexpr int kMaxTriangles = 400;

    /// What is baked into a member's vertices.
    struct Member {
        const media::MeshData* mesh;
        glm::mat4 model;
        Color color;
        glm::vec4 uv_transform;  ///< scale xy, offset zw
    };

    MergedDraws() = default;
    ~MergedDraws();
    MergedDraws(const MergedDraws&) = delete;
    MergedDraws& operator=(const MergedDraws&) = delete;

    /// Starts a frame: every merged mesh may be filled again.
    void begin_frame() { used_ = 0; }
    /// A fresh merged mesh for this frame, or -1.
    int open();
    void add(int merged, const Member& m);
    /// Sends the merged mesh to the GPU; what to draw it with.
    const GpuMesh& upload(int merged);

  private:
    struct Slot {
        media::MeshData cpu;
        GpuMesh gpu;
    };
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace fb::render
