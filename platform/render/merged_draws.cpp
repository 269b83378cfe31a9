/*
 * Gathers many small meshes into shared vertex and index lists that can be drawn at once. Within a
 * frame the order is begin_frame, open for a slot number, add for each member, then upload. Slots
 * are reused from frame to frame, keeping both their CPU storage and their GL buffers.
 */
#include "platform/render/merged_draws.h"

#include <cstddef>

#include "platform/render/gl.h"

namespace fb::render {

MergedDraws::~MergedDraws() {
    for (Slot& s : slots_) {
        if (!s.gpu.vao) continue;
        glDeleteVertexArrays(1, &s.gpu.vao);
        glDeleteBuffers(1, &s.gpu.vbo);
        glDeleteBuffers(1, &s.gpu.ibo);
    }
}

int MergedDraws::open() {
    // Growing the list may move the slots, so a reference from upload() must not be kept across
    // open().
    if (used_ == slots_.size()) slots_.emplace_back();
    Slot& s = slots_[used_];
    s.cpu.vertices.clear();
    s.cpu.indices.clear();
    return static_cast<int>(used_++);
}

void MergedDraws::add(int merged, const Member& m) {
    media::MeshData& into = slots_[static_cast<std::size_t>(merged)].cpu;
    const glm::mat3 linear(m.model);
    // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2 turns
    // (1,1,0) into (0.5,1,0) before normalising.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(linear));
    // A mirrored member turns its faces inside out: swap each triangle's order back.
    const bool mirrored = glm::determinant(linear) < 0;
    const Vec3 colour(m.color.r, m.color.g, m.color.b);
    const Vec2 scale(m.uv_transform.x, m.uv_transform.y),
        offset(m.uv_transform.z, m.uv_transform.w);
    // Member indices count from 0; with 24 vertices already merged, index 3 becomes 27.
    const auto base = static_cast<std::uint32_t>(into.vertices.size());
    for (const media::Vertex& v : m.mesh->vertices) {
        media::Vertex w;
        w.position = Vec3(m.model * glm::vec4(v.position, 1));
        const Vec3 n = normal_matrix * v.normal;
        const float len = glm::length(n);
        w.normal = len > 0 ? n / len : Vec3(0, 1, 0);
        w.uv = v.uv * scale + offset;
        w.tint = v.tint * colour;
        into.vertices.push_back(w);
    }
    const auto& idx = m.mesh->indices;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const std::uint32_t a = base + idx[i], b = base + idx[i + 1], c = base + idx[i + 2];
        into.indices.push_back(a);
        // Triangle 0,1,2 becomes 0,2,1 when mirrored.
        into.indices.push_back(mirrored ? c : b);
        into.indices.push_back(mirrored ? b : c);
    }
}

const GpuMesh& MergedDraws::upload(int merged) {
    Slot& s = slots_[static_cast<std::size_t>(merged)];
    // New storage each frame: the frame before may still be drawing from the old.
    upload_mesh(s.gpu, s.cpu, GL_STREAM_DRAW);
    return s.gpu;
}

}  // namespace fb::render
