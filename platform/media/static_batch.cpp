#include "platform/media/static_batch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/media/mesh_renderer.h"

namespace fb::media {

namespace {

bool is_opaque(const MeshRenderer& r) {
    return r.color.a >= 0.999f;
}

/// Whether something on `o` may move it or its children: a component with per-frame steps
/// (an animator lifting a barrier, a behaviour), or a rigid body.
bool may_move(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (dynamic_cast<const StaticBatch*>(c.get())) continue;
        if (c->ticks() || c->class_name() == "Rigidbody") return true;
    }
    return false;
}

void collect_renderers(GameObject& o, std::vector<MeshRenderer*>& out, bool top = true) {
    if (may_move(o)) return;  // drawn on its own, wherever it goes
    // A batch further down merges its own part of the scenery: taking it here too would draw
    // every piece of it twice.
    if (!top && o.get_component<StaticBatch>()) return;
    for (auto* r : o.get_components<MeshRenderer>()) out.push_back(r);
    for (const auto& child : o.children()) collect_renderers(*child, out, false);
}

/// Appends a member's mesh in world space with its material baked in.
void append(MeshData& into, const MeshData& mesh, const MeshRenderer& r) {
    const glm::mat4 model = r.transform().world_matrix();
    const glm::mat3 linear(model);
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(linear));
    // A mirrored member turns its faces inside out: swap each triangle's order back.
    const bool mirrored = glm::determinant(linear) < 0;
    const Vec3 colour(r.color.r, r.color.g, r.color.b);
    const Vec2 offset = r.texture_offset();
    const auto base = static_cast<std::uint32_t>(into.vertices.size());
    for (const Vertex& v : mesh.vertices) {
        Vertex w;
        w.position = Vec3(model * glm::vec4(v.position, 1));
        const Vec3 n = normal_matrix * v.normal;
        const float len = glm::length(n);
        w.normal = len > 0 ? n / len : Vec3(0, 1, 0);
        w.uv = v.uv * r.textureScale + offset;
        w.tint = v.tint * colour;
        into.vertices.push_back(w);
    }
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = base + mesh.indices[i], b = base + mesh.indices[i + 1],
                            c = base + mesh.indices[i + 2];
        if (mirrored)
            into.indices.insert(into.indices.end(), {a, c, b});
        else
            into.indices.insert(into.indices.end(), {a, b, c});
    }
}

}  // namespace

int StaticBatch::batched_count() const {
    int n = 0;
    for (const Group& g : groups_) n += g.members;
    return n;
}

void StaticBatch::start() {
    if (!collected_ && engine().frames_drawn()) collect();
}

void StaticBatch::on_enable() {
    // Enabled again after a pause: take the members back.
    if (!collected_) return;
    for (Member& m : members_)
        if (MeshRenderer* r = m.renderer.get()) r->set_batch_watcher(this);
    rebuild_all();
}

void StaticBatch::collect() {
    collected_ = true;
    std::vector<MeshRenderer*> renderers;
    collect_renderers(game_object(), renderers);
    members_.clear();
    members_.reserve(renderers.size());
    for (MeshRenderer* r : renderers) {
        Member m;
        m.renderer = r;
        r->set_batch_watcher(this);
        refresh(m, *r);
        members_.push_back(std::move(m));
    }
    rebuild_all();
}

bool StaticBatch::refresh(Member& m, const MeshRenderer& r) {
    const bool same_group = m.texture == r.texture && m.layer == r.layer &&
                            m.opaque == is_opaque(r) &&
                            m.position == r.transform().local_position();
    m.color = r.color;
    m.scale = r.textureScale;
    m.offset = r.texture_offset();
    m.texture = r.texture;
    m.layer = r.layer;
    m.opaque = is_opaque(r);
    m.position = r.transform().local_position();
    m.rotation = r.transform().local_rotation();
    m.local_scale = r.transform().local_scale();
    return same_group;
}

void StaticBatch::rebuild_all() {
    // Groups by texture, layer and cell, in a stable order.
    std::map<std::tuple<std::string, int, int, int>, int> index;
    std::vector<Group> groups;
    const float cell = cellSize > 1 ? cellSize : 1;
    for (Member& m : members_) {
        m.group = -1;
        MeshRenderer* r = m.renderer.get();
        if (r) r->set_in_static_batch(false);  // until a group takes it
        if (!r || !m.opaque) continue;
        const MeshData* mesh = MeshLibrary::shared().get(r->mesh);
        if (!mesh) continue;  // drawn (and reported) on its own
        const Vec3 centre = Vec3(r->transform().world_matrix() *
                                 glm::vec4((mesh->bounds_min + mesh->bounds_max) * 0.5f, 1));
        const int cx = static_cast<int>(std::floor(centre.x / cell));
        const int cz = static_cast<int>(std::floor(centre.z / cell));
        const auto key = std::make_tuple(r->texture, r->layer, cx, cz);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.emplace(key, static_cast<int>(groups.size())).first;
            Group g;
            g.texture = r->texture;
            g.layer = r->layer;
            g.cell_x = cx;
            g.cell_z = cz;
            groups.push_back(std::move(g));
        }
        m.group = it->second;
    }
    groups_ = std::move(groups);
    for (int g = 0; g < static_cast<int>(groups_.size()); ++g) rebuild_group(g);
}

void StaticBatch::rebuild_group(int group) {
    fill_group(group);
    groups_[static_cast<std::size_t>(group)].revision = next_revision_++;
}

const MeshData& StaticBatch::mesh(int group) {
    if (groups_[static_cast<std::size_t>(group)].released) fill_group(group);
    return groups_[static_cast<std::size_t>(group)].mesh;
}

void StaticBatch::release_mesh(int group) {
    Group& g = groups_[static_cast<std::size_t>(group)];
    g.mesh.vertices = {};
    g.mesh.indices = {};
    g.released = true;
}

void StaticBatch::fill_group(int group) {
    Group& g = groups_[static_cast<std::size_t>(group)];
    g.released = false;
    g.mesh.vertices.clear();
    g.mesh.indices.clear();
    g.members = 0;
    // The exact size first: a merged city mesh grown by doubling holds up to twice its size.
    std::size_t vertices = 0, indices = 0;
    for (const Member& m : members_) {
        const MeshRenderer* r = m.group == group ? m.renderer.get() : nullptr;
        if (!r || !r->is_active_and_enabled()) continue;
        if (const MeshData* mesh = MeshLibrary::shared().get(r->mesh)) {
            vertices += mesh->vertices.size();
            indices += mesh->indices.size() / 3 * 3;
        }
    }
    if (g.mesh.vertices.capacity() > 2 * vertices) g.mesh.vertices = {};
    if (g.mesh.indices.capacity() > 2 * indices) g.mesh.indices = {};
    g.mesh.vertices.reserve(vertices);
    g.mesh.indices.reserve(indices);
    for (Member& m : members_) {
        if (m.group != group) continue;
        MeshRenderer* r = m.renderer.get();
        m.drawn = r && r->is_active_and_enabled();
        if (r) r->set_in_static_batch(m.drawn);
        if (!m.drawn) continue;
        if (const MeshData* mesh = MeshLibrary::shared().get(r->mesh)) append(g.mesh, *mesh, *r);
        ++g.members;
    }
    g.mesh.compute_bounds();
}

void StaticBatch::check(Member& m, std::vector<int>& dirty, bool& regroup) {
    MeshRenderer* r = m.renderer.get();
    if (!r) {
        if (m.drawn && m.group >= 0) dirty.push_back(m.group);
        m.drawn = false;
        return;
    }
    const bool drawn = r->is_active_and_enabled();
    const bool changed = drawn != m.drawn || r->color != m.color || is_opaque(*r) != m.opaque ||
                         r->textureScale != m.scale || r->texture_offset() != m.offset ||
                         r->texture != m.texture || r->layer != m.layer ||
                         r->transform().local_position() != m.position ||
                         r->transform().local_rotation() != m.rotation ||
                         r->transform().local_scale() != m.local_scale;
    if (!changed) return;
    if (!refresh(m, *r)) regroup = true;
    if (m.group >= 0)
        dirty.push_back(m.group);
    else if (m.opaque)
        regroup = true;  // it may batch now
    m.drawn = drawn;
}

void StaticBatch::late_update() {
    // Nobody draws (the headless autopilot): the members draw on their own if that changes
    // before the batch has collected them.
    if (!engine().frames_drawn()) return;
    if (!collected_) collect();
    // Rebuild only the groups whose members changed; a change of texture, layer or place
    // regroups everything. Shown and hidden members are looked at all at once when one of them
    // said so; the rest of each member's look a share at a time.
    dirty_.clear();
    bool regroup = false;
    const std::size_t n = members_.size();
    if (switched_) {
        switched_ = false;
        for (Member& m : members_) {
            const MeshRenderer* r = m.renderer.get();
            if ((r && r->is_active_and_enabled()) != m.drawn) check(m, dirty_, regroup);
        }
    }
    for (std::size_t k = 0; k < std::min(n, kLooksPerFrame); ++k) {
        if (next_look_ >= n) next_look_ = 0;
        check(members_[next_look_++], dirty_, regroup);
    }
    if (regroup) {
        rebuild_all();
        return;
    }
    std::sort(dirty_.begin(), dirty_.end());
    dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
    for (int g : dirty_) rebuild_group(g);
}

void StaticBatch::release_members() {
    for (Member& m : members_)
        if (MeshRenderer* r = m.renderer.get()) {
            r->set_in_static_batch(false);
            r->set_batch_watcher(nullptr);
        }
    for (Group& g : groups_) g.members = 0;
}

void StaticBatch::on_disable() {
    release_members();  // they draw on their own while the batch is off
    groups_.clear();
}

void StaticBatch::on_destroy() {
    release_members();
}

void StaticBatch::describe(ClassBuilder<StaticBatch>& c) {
    c.field("cellSize", &StaticBatch::cellSize);
}

}  // namespace fb::media
