/*
 * Turns CPU meshes and textures into GL objects and remembers them by name. A lookup first
 * searches the map; on a miss it stores an empty entry, asks the shared media library for the data
 * and fills the entry in. An entry left with a zero id marks a failed name, and later lookups
 * return nullptr for it without logging again. upload_mesh stands apart from the cache so that
 * meshes rebuilt at run time can use the same buffers and vertex layout.
 */
#include "platform/render/gpu_cache.h"

#include <cstddef>

#include "platform/core/log.h"
#include "platform/media/mesh_data.h"
#include "platform/media/texture_data.h"
#include "platform/render/gl.h"

namespace fb::render {

GpuCache::GpuCache() {
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter reads mipmaps, which this texture lacks; it would count as
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
    for (auto& [name, m] : meshes_) {
        // Failed names have no GL objects to delete.
        if (!m.vao) continue;
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [folder, textures] : textures_)
        for (auto& [name, t] : textures)
            if (t.id) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white_);
}

namespace {
// Creates the buffers and records the layout of media::Vertex in the vertex array. The order
// matters: the array is bound first so that it captures the index buffer and the attributes, and
// the vertex buffer is bound before glVertexAttribPointer, which stores the buffer bound at that
// moment.
void make_mesh_buffers(GpuMesh& mesh) {
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ibo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    const auto stride = static_cast<GLsizei>(sizeof(media::Vertex));
    auto attrib = [&](GLuint i, int n, std::size_t offset) {
        glEnableVertexAttribArray(i);
        // With a buffer bound, the pointer argument is read as a byte offset into it.
        glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attrib(0, 3, offsetof(media::Vertex, position));
    attrib(1, 3, offsetof(media::Vertex, normal));
    attrib(2, 2, offsetof(media::Vertex, uv));
    attrib(3, 3, offsetof(media::Vertex, tint));
}
}  // namespace

void upload_mesh(GpuMesh& mesh, const media::MeshData& data, unsigned usage) {
    if (!mesh.vao) {
        make_mesh_buffers(mesh);
    } else {
        glBindVertexArray(mesh.vao);  // binds the index buffer too
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    }
    // glBufferData replaces the whole storage, so a mesh may grow or shrink between uploads.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(media::Vertex)),
                 data.vertices.data(), usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), usage);
    mesh.index_count = static_cast<int>(data.indices.size());
}

// Returned pointers stay valid while other names are added, since std::map does not move its
// elements.
const GpuMesh* GpuCache::mesh(std::string_view name, Log& log) {
    if (auto it = meshes_.find(name); it != meshes_.end())
        return it->second.vao ? &it->second : nullptr;
    // The entry goes in before loading, so a failure below leaves it with vao 0 and the next call
    // stops at the lookup.
    GpuMesh& m = meshes_.emplace(std::string(name), GpuMesh{}).first->second;
    std::string error;
    const media::MeshData* data = media::MeshLibrary::shared().get(name, &error);
    if (!data) {
        log.error("MeshRenderer: " + error);
        return nullptr;
    }
    upload_mesh(m, *data, GL_STATIC_DRAW);
    // Unbound so that a later index buffer binding does not change this mesh's vertex array.
    glBindVertexArray(0);
    // The sphere encloses the bounding box: a box from (0,0,0) to (2,4,4) has a diagonal of 6,
    // giving centre (1,2,2) and radius 3.
    m.centre = (data->bounds_min + data->bounds_max) * 0.5f;
    m.radius = glm::length(data->bounds_max - data->bounds_min) * 0.5f;
    // Points into the shared library's data and does not own it.
    m.data = data;
    return &m;
}

// Works as mesh() does, with one map per folder, so the same name may exist in two folders.
const GpuTexture* GpuCache::texture(std::string_view folder, std::string_view name, Log& log) {
    auto in_folder = textures_.find(folder);
    if (in_folder == textures_.end())
        in_folder = textures_.emplace(std::string(folder), Textures{}).first;
    Textures& textures = in_folder->second;
    if (auto it = textures.find(name); it != textures.end())
        return it->second.id ? &it->second : nullptr;
    GpuTexture& t = textures.emplace(std::string(name), GpuTexture{}).first->second;
    std::string error;
    const media::TextureData* data = media::TextureLibrary::shared().get(folder, name, &error);
    if (!data) {
        log.error(error);
        return nullptr;
    }
    t.width = data->width;
    t.height = data->height;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, data->width, data->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, data->rgba.data());
    // Both minifying filters chosen below read mipmap levels, so the full chain has to exist.
    glGenerateMipmap(GL_TEXTURE_2D);
    // Sprites are drawn once across their rectangle; mesh textures tile.
    const bool sprite = folder == "sprites";
    // A widget is drawn at one scale across its rectangle, so the nearest mipmap level looks as
    // the blend of two does, for half the texture reads of the software rasteriser.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    sprite ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering from blending a sprite's opposite edge into its border;
    // repeating lets coordinates beyond 1 tile.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sprite ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sprite ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    return &t;
}

}  // namespace fb::render
