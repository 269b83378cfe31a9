// The scene renderer's choice of what to draw: finding the frame's renderers, line ribbons and
// static batches, keeping what each camera's culling mask and view volume take, sorting it into
// drawing order, and drawing the cameras that have render targets.
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/media/camera.h"
#include "platform/media/line_ribbon.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/static_batch.h"
#include "platform/render/dynamic_meshes.h"
#include "platform/render/frustum.h"
#include "platform/render/gl.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/merged_draws.h"
#include "platform/render/render_targets.h"
#include "platform/render/scene_renderer.h"

namespace fb::render {

namespace {

/// The largest of the three axis scales of a model matrix.
float max_scale(const glm::mat4& model) {
    return std::max(
        {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
}

/// Distance from `eye` to the nearest point of a box (0 inside it).
float box_distance(Vec3 eye, Vec3 lo, Vec3 hi) {
    return glm::length(glm::max(glm::max(lo - eye, eye - hi), Vec3(0)));
}

/// Where a merged group goes among the opaque draws: nearest first, so the depth test spares
/// what lies behind; flat ground (roads, pavements, grass) after everything that stands on it,
/// since the buildings hide much of it and the software rasteriser pays for every pixel shaded.
float opaque_order(Vec3 eye, Vec3 lo, Vec3 hi) {
    constexpr float kFlat = 1.0f, kAfterStanding = 1e6f;
    return box_distance(eye, lo, hi) + (hi.y - lo.y < kFlat ? kAfterStanding : 0.0f);
}

/// Opaque draws go nearest band first, so the depth test spares most of what lies behind, and
/// by texture within a band: the software rasteriser pays for every change of texture.
int opaque_band(float order) {
    constexpr float kNear = 40, kMiddle = 150, kFlat = 1e5f;  // metres; see opaque_order
    return order < kNear ? 0 : order < kMiddle ? 1 : order < kFlat ? 2 : 3;
}

constexpr glm::vec4 kPlainUv{1, 1, 0, 0};
constexpr Color kWhite{1, 1, 1, 1};

/// Whether a renderer's mesh may be merged with others of its look: small ones, and of the
/// transparent ones only those lying flat (blob shadows), which sit on the ground below every
/// other transparent thing, so drawing them together first keeps the blending right.
bool mergeable(const GpuMesh& mesh, bool transparent) {
    if (!mesh.data || mesh.index_count / 3 > MergedDraws::kMaxTriangles) return false;
    return !transparent || mesh.data->bounds_max.y - mesh.data->bounds_min.y < 1e-4f;
}

}  // namespace

void SceneRenderer::find_drawables(Engine& engine) {
    renderers_.clear();
    ribbons_.clear();
    batches_.clear();
    engine.visit_active([&](GameObject& o) {
        for (const auto& c : o.components()) {
            if (!c->enabled()) continue;
            if (auto* r = dynamic_cast<media::MeshRenderer*>(c.get())) {
                if (!r->in_static_batch()) renderers_.push_back(r);
            } else if (auto* ribbon = dynamic_cast<media::LineRibbon*>(c.get())) {
                ribbons_.push_back(ribbon);
            } else if (auto* batch = dynamic_cast<media::StaticBatch*>(c.get())) {
                batches_.push_back(batch);
            }
        }
    });
}

void SceneRenderer::draw_target_cameras(Engine& engine) {
    GLint screen = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screen);
    bool bound_other = false;
    for (const media::Camera* cam : cameras_) {
        if (cam->targetTexture.empty()) continue;
        const int w = static_cast<int>(std::lround(cam->targetSize.x));
        const int h = static_cast<int>(std::lround(cam->targetSize.y));
        bound_other = true;
        if (!targets_->bind(cam->targetTexture, w, h, engine.log())) continue;
        stats_.draw_calls +=
            draw_camera(engine, *cam, std::clamp(w, 1, 4096), std::clamp(h, 1, 4096));
        ++stats_.target_cameras;
    }
    if (bound_other) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));
}

void SceneRenderer::gather(Engine& engine, const media::Camera& camera,
                           const glm::mat4& view_projection, float projection_scale) {
    // What this camera sees (its layers, bounding spheres against the view volume), opaque front
    // to back so the depth test rejects hidden pixels early (the software rasteriser is
    // fill-bound), then transparent back to front.
    (void)projection_scale;
    const Frustum frustum(view_projection);
    const Vec3 eye = camera.transform().position();
    items_.clear();
    for (const media::MeshRenderer* r : renderers_) {
        if (!camera.sees_layer(r->layer)) continue;
        const GpuMesh* mesh = cache_.mesh(r->mesh, engine.log());
        if (!mesh) continue;
        const glm::mat4 model = r->transform().world_matrix();
        const Vec3 centre = Vec3(model * glm::vec4(mesh->centre, 1));
        const float radius = mesh->radius * max_scale(model);
        if (!frustum.sees_sphere(centre, radius)) {
            ++stats_.culled;
            continue;
        }
        unsigned texture = cache_.white();
        if (!r->texture.empty())
            if (const GpuTexture* t = cache_.texture("textures", r->texture, engine.log()))
                texture = t->id;
        const Vec2 offset = r->texture_offset();
        const bool transparent = r->color.a < 0.999f;
        items_.push_back({mesh, texture, model, r->color, glm::vec4(r->textureScale, offset),
                          glm::length(centre - eye), transparent, r->emission,
                          mergeable(*mesh, transparent) ? mesh : nullptr});
    }
    gather_batches_and_ribbons(engine, camera, view_projection);
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (!a.transparent) {  // near bands first; in a band, one texture after another
            if (opaque_band(a.distance) != opaque_band(b.distance))
                return opaque_band(a.distance) < opaque_band(b.distance);
            if (a.texture != b.texture) return a.texture < b.texture;
        }
        return a.transparent ? a.distance > b.distance : a.distance < b.distance;
    });
    if (merging_) merge_small_items();
}

void SceneRenderer::merge_small_items() {
    merge_keys_.clear();
    auto key_of = [&](const Item& item) -> MergeKey& {
        for (MergeKey& k : merge_keys_)
            if (k.texture == item.texture && k.emission == item.emission && k.alpha == item.color.a)
                return k;
        return merge_keys_.emplace_back(MergeKey{item.texture, item.emission, item.color.a});
    };
    for (const Item& item : items_)
        if (item.mergeable) ++key_of(item).members;
    merged_items_.clear();
    for (const Item& item : items_) {
        if (!item.mergeable) {
            merged_items_.push_back(item);
            continue;
        }
        MergeKey& k = key_of(item);
        if (k.members < 2) {
            merged_items_.push_back(item);
            continue;
        }
        if (k.merged < 0) {  // drawn where its first member stood: the nearest opaque one
            k.merged = merged_->open();
            k.at = merged_items_.size();
            merged_items_.push_back({nullptr, item.texture, glm::mat4(1), Color{1, 1, 1, k.alpha},
                                     kPlainUv, item.distance, item.transparent, item.emission,
                                     nullptr, k.members});
        }
        merged_->add(k.merged, {item.mergeable->data, item.model, item.color, item.uv_transform});
    }
    for (const MergeKey& k : merge_keys_)
        if (k.merged >= 0) merged_items_[k.at].mesh = &merged_->upload(k.merged);
    items_.swap(merged_items_);
}

void SceneRenderer::gather_batches_and_ribbons(Engine& engine, const media::Camera& camera,
                                               const glm::mat4& view_projection) {
    const Frustum frustum(view_projection);
    const Vec3 eye = camera.transform().position();
    auto texture_of = [&](const std::string& name) {
        if (!name.empty())
            if (const GpuTexture* t = cache_.texture("textures", name, engine.log())) return t->id;
        return cache_.white();
    };
    for (media::StaticBatch* batch : batches_) {
        const auto& groups = batch->groups();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const media::StaticBatch::Group& g = groups[i];
            if (g.members == 0 || !camera.sees_layer(g.layer)) continue;
            if (!frustum.sees_box(g.mesh.bounds_min, g.mesh.bounds_max)) {
                ++stats_.culled;
                continue;
            }
            // Once on the GPU, the batch need not keep the merged vertices.
            const int part = static_cast<int>(i);
            const DynamicMeshes::Entry* current = dynamic_->current(*batch, part, g.revision);
            if (!current) {
                current = &dynamic_->get(*batch, part, g.revision, batch->mesh(part));
                batch->release_mesh(part);
            }
            const DynamicMeshes::Entry& e = *current;
            if (e.mesh.index_count == 0) continue;
            items_.push_back({&e.mesh, texture_of(g.texture), glm::mat4(1), kWhite, kPlainUv,
                              opaque_order(eye, e.lo, e.hi), false});
        }
    }
    for (media::LineRibbon* ribbon : ribbons_) {
        if (!camera.sees_layer(ribbon->layer)) continue;
        const DynamicMeshes::Entry& e =
            dynamic_->get(*ribbon, 0, ribbon->shape_key(),
                          [&](media::MeshData& out) { ribbon->build_mesh(out); });
        if (e.mesh.index_count == 0) continue;
        if (!frustum.sees_box(e.lo, e.hi)) {
            ++stats_.culled;
            continue;
        }
        items_.push_back({&e.mesh, cache_.white(), glm::mat4(1), ribbon->color, kPlainUv,
                          box_distance(eye, e.lo, e.hi), ribbon->color.a < 0.999f});
    }
}

}  // namespace fb::render
