// GPU copies of meshes that the scene makes at run time (line ribbons, the merged meshes of
// static batches), each keyed by its owner component and a part number, and re-sent only when
// the owner's key for its shape changes. An entry goes when its owner dies or it has not been
// drawn for a while. Owned by the scene renderer; made and destroyed with its GL context current.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "platform/core/handle.h"
#include "platform/media/mesh_data.h"
#include "platform/render/gpu_cache.h"

namespace fb {
class Component;
}

namespace fb::render {

class DynamicMeshes {
  public:
    struct Entry {
        GpuMesh mesh;  ///< index_count 0: nothing to draw
        Vec3 lo{0}, hi{0};
        std::uint64_t shape = 0;
        Weak<Component> owner;
        std::uint64_t last_used = 0;
    };

    DynamicMeshes() = default;
    ~DynamicMeshes();
    DynamicMeshes(const DynamicMeshes&) = delete;
    DynamicMeshes& operator=(const DynamicMeshes&) = delete;

    /// The entry of (`owner`, `part`) whose shape is `shape`; `build(MeshData&)` is called to
    /// make the mesh only when the shape differs from the one uploaded.
    template <class Build>
    const Entry& get(Component& owner, int part, std::uint64_t shape, Build&& build) {
        Entry& e = entries_[{&owner, part}];
        e.last_used = frame_;
        if (e.owner.same(&owner) && e.shape == shape && e.mesh.vao) return e;
        scratch_.vertices.clear();
        scratch_.indices.clear();
        build(scratch_);
        e.owner = &owner;
        e.shape = shape;
        upload(e, scratch_);
        return e;
    }
    /// Like get, for a mesh the owner already holds.
    const Entry& get(Component& owner, int part, std::uint64_t shape, const media::MeshData& mesh);
    /// The entry of (`owner`, `part`) if it holds `shape` already (and it counts as drawn);
    /// nullptr when it would have to be uploaded.
    const Entry* current(const Component& owner, int part, std::uint64_t shape);
    /// Frees the entries of dead owners and those not drawn for a few hundred frames.
    void end_frame();
    std::size_t size() const { return entries_.size(); }

  private:
    static void upload(Entry& e, const media::MeshData& mesh);
    static void release(Entry& e);
    std::map<std::pair<const Component*, int>, Entry> entries_;
    media::MeshData scratch_;
    std::uint64_t frame_ = 0;
};

}  // namespace fb::render
