/*
 * Finds where a segment first meets scenery, using world-space boxes made from the active mesh
 * renderers. A gather files each box under every ground cell it touches and sorts the list; a
 * query then searches the cells around the segment and keeps the nearest slab hit. refresh_if_due
 * must run before first_hit, which finds nothing until boxes exist. The installed query is only
 * stored here, for callers to consult first.
 */
#include "platform/cameras/sight.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/media/mesh_data.h"
#include "platform/media/mesh_renderer.h"

namespace fb::cameras {

namespace {

SightQuery g_query = nullptr;

std::int64_t cell_key(int x, int z) {
    // The unsigned cast stops a negative z from spreading its sign into x's half: (1, -1) gives
    // 0x00000001FFFFFFFF.
    return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(z);
}

int cell_of(float v, float size) {
    // floor, not truncation, puts -0.5 in cell -1; truncating would merge the cells on both sides
    // of zero.
    return static_cast<int>(std::floor(v / size));
}

// The root counts as below itself, and a null root matches nothing.
bool below(const GameObject* o, const GameObject* root) {
    for (; o && root; o = o->parent())
        if (o == root) return true;
    return false;
}

/// Slab test of the segment from + t·d, t in [0, 1], against a box; the entry t or nullopt.
std::optional<float> segment_box(Vec3 from, Vec3 d, Vec3 lo, Vec3 hi) {
    // Starting from the range 0 to 1 drops hits beyond either end, and a start inside the box
    // gives 0.
    float t0 = 0, t1 = 1;
    for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-8f) {
            if (from[a] < lo[a] || from[a] > hi[a]) return std::nullopt;
            continue;
        }
        float ta = (lo[a] - from[a]) / d[a], tb = (hi[a] - from[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return std::nullopt;
    }
    return t0;
}

}  // namespace

void set_sight_query(SightQuery query) {
    g_query = query;
}

SightQuery sight_query() {
    return g_query;
}

void SceneryBoxes::refresh_if_due(Engine& engine, int layer_mask, const GameObject* ignore,
                                  const GameObject* self, double refresh_seconds) {
    // Time running backwards also forces a gather, as does a new `ignore`, whose own boxes would
    // otherwise block the view.
    if (gathered_at_ >= 0 && engine.time() - gathered_at_ < refresh_seconds &&
        engine.time() >= gathered_at_ && ignore == ignored_)
        return;
    gathered_at_ = engine.time();
    ignored_ = ignore;
    boxes_.clear();
    cells_.clear();
    engine.visit_active([&](GameObject& o) {
        for (auto* r : o.get_components<media::MeshRenderer>()) {
            // Shifting by a negative count or by 32 and more is undefined, so such layers are
            // skipped first.
            if (!r->enabled() || r->layer < 0 || r->layer > 31) continue;
            if (!((static_cast<unsigned>(layer_mask) >> r->layer) & 1u)) continue;
            if (below(&o, ignore) || below(&o, self)) continue;
            const media::MeshData* mesh = media::MeshLibrary::shared().get(r->mesh);
            if (!mesh) continue;
            // The world box of the mesh's own box.
            const glm::mat4 m = o.transform().world_matrix();
            Vec3 lo(1e30f), hi(-1e30f);
            // The bits of i pick the corner: 5 is max x, min y, max z. All eight are needed
            // because rotation can make any of them the extreme.
            for (int i = 0; i < 8; ++i) {
                const Vec3 corner(i & 1 ? mesh->bounds_max.x : mesh->bounds_min.x,
                                  i & 2 ? mesh->bounds_max.y : mesh->bounds_min.y,
                                  i & 4 ? mesh->bounds_max.z : mesh->bounds_min.z);
                const Vec3 w = Vec3(m * glm::vec4(corner, 1));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
            // Flat things (the ground, road paint) never stand between a camera and the bus.
            if (hi.y - lo.y < 0.5f) continue;
            const auto index = static_cast<std::uint32_t>(boxes_.size());
            boxes_.push_back({lo, hi});
            // With 16-unit cells, a box from x = 10 to 20 is listed in columns 0 and 1.
            for (int x = cell_of(lo.x, kCell); x <= cell_of(hi.x, kCell); ++x)
                for (int z = cell_of(lo.z, kCell); z <= cell_of(hi.z, kCell); ++z)
                    cells_.emplace_back(cell_key(x, z), index);
        }
    });
    std::sort(cells_.begin(), cells_.end());
}

std::optional<float> SceneryBoxes::first_hit(Vec3 from, Vec3 to) const {
    const Vec3 d = to - from;
    const float length = glm::length(d);
    std::optional<float> best;
    const int x0 = cell_of(std::min(from.x, to.x), kCell),
              x1 = cell_of(std::max(from.x, to.x), kCell);
    const int z0 = cell_of(std::min(from.z, to.z), kCell),
              z1 = cell_of(std::max(from.z, to.z), kCell);
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
            const std::int64_t key = cell_key(x, z);
            // Index 0 is the lowest possible, so the search lands on the cell's first entry.
            auto it = std::lower_bound(cells_.begin(), cells_.end(),
                                       std::make_pair(key, std::uint32_t{0}));
            for (; it != cells_.end() && it->first == key; ++it) {
                const Box& b = boxes_[it->second];
                // A box listed in several cells is tested again, which cannot change the minimum.
                // Over a length of 10, t = 0.4 is a distance of 4.
                if (const auto t = segment_box(from, d, b.lo, b.hi))
                    if (!best || *t * length < *best) best = *t * length;
            }
        }
    return best;
}

}  // namespace fb::cameras
