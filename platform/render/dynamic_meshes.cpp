/*
 * Keeps one uploaded mesh per owner and part, and uploads again when the shape key changes. Both
 * get and current stamp the entry with the frame number, which end_frame uses to drop idle entries
 * before advancing it. Returned entries stay at their address until erased. Freeing needs the GL
 * context current.
 */
#include "platform/render/dynamic_meshes.h"

#include <cstddef>

#include "platform/core/component.h"
#include "platform/render/gl.h"

namespace fb::render {

namespace {
constexpr std::uint64_t kUnusedFrames = 600;
}

DynamicMeshes::~DynamicMeshes() {
    for (auto& [key, e] : entries_) release(e);
}

const DynamicMeshes::Entry& DynamicMeshes::get(Component& owner, int part, std::uint64_t shape,
                                               const media::MeshData& mesh) {
    Entry& e = entries_[{&owner, part}];
    e.last_used = frame_;
    // The map key is only an address, which a new component may reuse after the old one dies, so
    // the owner is checked too.
    if (e.owner.same(&owner) && e.shape == shape && e.mesh.vao) return e;
    e.owner = &owner;
    e.shape = shape;
    upload(e, mesh);
    return e;
}

const DynamicMeshes::Entry* DynamicMeshes::current(const Component& owner, int part,
                                                   std::uint64_t shape) {
    const auto it = entries_.find({&owner, part});
    if (it == entries_.end()) return nullptr;
    Entry& e = it->second;
    if (!e.owner.same(&owner) || e.shape != shape || !e.mesh.vao) return nullptr;
    e.last_used = frame_;
    return &e;
}

void DynamicMeshes::release(Entry& e) {
    if (!e.mesh.vao) return;
    glDeleteVertexArrays(1, &e.mesh.vao);
    glDeleteBuffers(1, &e.mesh.vbo);
    glDeleteBuffers(1, &e.mesh.ibo);
    e.mesh = GpuMesh{};
}

void DynamicMeshes::upload(Entry& e, const media::MeshData& mesh) {
    upload_mesh(e.mesh, mesh, GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
    e.lo = mesh.bounds_min;
    e.hi = mesh.bounds_max;
    e.mesh.centre = (e.lo + e.hi) * 0.5f;
    e.mesh.radius = glm::length(e.hi - e.lo) * 0.5f;
}

void DynamicMeshes::end_frame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        // An entry last used in frame 100 survives the end of frame 700 and goes at the end of
        // 701.
        if (!e.owner || frame_ - e.last_used > kUnusedFrames) {
            release(e);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

}  // namespace fb::render
