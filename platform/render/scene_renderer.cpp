#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/engine.h"
#include "platform/media/camera.h"
#include "platform/media/light.h"
#include "platform/media/mesh_renderer.h"
#include "platform/render/gl.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/scene_lighting.h"
#include "platform/render/shader.h"

namespace fb::render {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec3 a_tint;
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform mat3 u_normal_matrix;
uniform vec4 u_uv_transform;  // scale xy, offset zw
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_tint;
out vec3 v_view;  // view-space position: its length per pixel is the fog distance
void main() {
    vec4 view_position = u_view * u_model * vec4(a_position, 1.0);
    gl_Position = u_projection * view_position;
    v_normal = u_normal_matrix * a_normal;
    v_uv = a_uv * u_uv_transform.xy + u_uv_transform.zw;
    v_tint = a_tint;
    v_view = view_position.xyz;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_tint;
in vec3 v_view;
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform vec3 u_sun_direction;  // the way the light travels
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;     // ambient from above (the sky) ...
uniform vec3 u_ambient_ground;  // ... and from below (the ground)
uniform float u_emission;       // how much of the colour shows unlit
uniform vec3 u_fog_color;
uniform float u_fog_density;  // 0: no fog
out vec4 frag;
void main() {
    vec4 base = texture(u_texture, vec2(v_uv.x, 1.0 - v_uv.y)) * u_color * vec4(v_tint, 1.0);
    vec3 n = normalize(v_normal);
    float lit = max(dot(n, -u_sun_direction), 0.0);
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
    vec3 colour = mix(base.rgb * (ambient + u_sun_color * lit), base.rgb, u_emission);
    float f = u_fog_density * length(v_view);
    float fog = clamp(exp(-f * f), 0.0, 1.0);
    frag = vec4(mix(u_fog_color, colour, fog), base.a);
}
)";

/// The largest of the three axis scales of a model matrix.
float max_scale(const glm::mat4& model) {
    return std::max(
        {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
}

}  // namespace

SceneRenderer::SceneRenderer(GpuCache& cache)
    : cache_(cache),
      shader_(std::make_unique<ShaderProgram>(kVertex, kFragment)),
      lighting_uniforms_(std::make_unique<LightingUniforms>(*shader_)),
      sky_(std::make_unique<SkyPass>()) {
    const ShaderProgram& p = *shader_;
    uniforms_ = {p.uniform("u_model"),         p.uniform("u_view"),
                 p.uniform("u_projection"),    p.uniform("u_normal_matrix"),
                 p.uniform("u_uv_transform"),  p.uniform("u_color"),
                 p.uniform("u_emission")};
    p.use();
    glUniform1i(p.uniform("u_texture"), 0);  // every draw samples texture unit 0
    glUseProgram(0);
}

SceneRenderer::~SceneRenderer() = default;

int SceneRenderer::draw(Engine& engine, int width, int height) {
    glViewport(0, 0, width, height);
    media::Camera::drawing_order(engine, cameras_);
    if (cameras_.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return 0;
    }
    // The renderers, the sun and the fog are the same for every camera of the frame: find them
    // once.
    renderers_.clear();
    engine.visit_active([&](GameObject& o) {
        for (const auto& c : o.components())
            if (auto* r = dynamic_cast<media::MeshRenderer*>(c.get()); r && r->enabled())
                renderers_.push_back(r);
    });
    lighting_ = SceneLighting::of(engine);
    shader_->use();
    lighting_uniforms_->apply(lighting_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    int drawn = 0;
    for (const media::Camera* cam : cameras_) drawn += draw_camera(engine, *cam, width, height);

    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    return drawn;
}

int SceneRenderer::draw_camera(Engine& engine, const media::Camera& camera, int width,
                               int height) {
    const Vec2 vp_pos = glm::clamp(camera.viewportPosition, Vec2(0), Vec2(1));
    const Vec2 vp_size = glm::clamp(camera.viewportSize, Vec2(0), Vec2(1) - vp_pos);
    const int vx = static_cast<int>(std::lround(vp_pos.x * width));
    const int vy = static_cast<int>(std::lround(vp_pos.y * height));
    const int vw = static_cast<int>(std::lround(vp_size.x * width));
    const int vh = static_cast<int>(std::lround(vp_size.y * height));
    if (vw <= 0 || vh <= 0) return 0;
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    const glm::mat4 view = camera.view_matrix();
    const glm::mat4 projection = camera.projection_matrix(static_cast<float>(vw) / vh);
    switch (camera.clearFlags) {
        case media::ClearFlags::Skybox:  // the sky fills what the opaque meshes leave
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case media::ClearFlags::SolidColor:
            glClearColor(camera.backgroundColor.r, camera.backgroundColor.g,
                         camera.backgroundColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case media::ClearFlags::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case media::ClearFlags::Nothing:
            break;
    }

    gather(engine, camera, projection * view, std::max(projection[0][0], projection[1][1]));
    glUniformMatrix4fv(uniforms_.view, 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(uniforms_.projection, 1, GL_FALSE, glm::value_ptr(projection));

    // Neighbouring items often share a mesh, a texture or a winding: set each only on change.
    unsigned bound_vao = 0, bound_texture = 0;
    GLenum front_face = 0;
    bool blending = false;
    bool sky_pending = camera.clearFlags == media::ClearFlags::Skybox;
    auto draw_sky = [&] {
        sky_->draw(view, projection, lighting_.sky);
        sky_pending = false;
        bound_vao = 0;  // the sky pass binds its own
    };
    for (const Item& item : items_) {
        const media::MeshRenderer& r = *item.renderer;
        if (item.transparent && sky_pending) draw_sky();
        if (item.transparent && !blending) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        if (item.texture != bound_texture) {
            glBindTexture(GL_TEXTURE_2D, item.texture);
            bound_texture = item.texture;
        }
        if (item.mesh->vao != bound_vao) {
            glBindVertexArray(item.mesh->vao);
            bound_vao = item.mesh->vao;
        }
        const glm::mat3 linear(item.model);
        // Our view transform mirrors the scene's left-handed axes into OpenGL's right-handed
        // ones, which turns the meshes' counter-clockwise faces clockwise on screen; a mirrored
        // object (negative scale) turns them back.
        const GLenum face = glm::determinant(linear) < 0 ? GL_CCW : GL_CW;
        if (face != front_face) {
            glFrontFace(face);
            front_face = face;
        }
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(linear));
        glUniformMatrix4fv(uniforms_.model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(uniforms_.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
        const Vec2 offset = r.texture_offset();
        glUniform4f(uniforms_.uv_transform, r.textureScale.x, r.textureScale.y, offset.x, offset.y);
        glUniform4f(uniforms_.color, r.color.r, r.color.g, r.color.b, r.color.a);
        glUniform1f(uniforms_.emission, r.emission);
        glDrawElements(GL_TRIANGLES, item.mesh->index_count, GL_UNSIGNED_INT, nullptr);
    }
    if (sky_pending) draw_sky();
    if (blending) {  // the next camera's clear must reach the depth buffer
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    return static_cast<int>(items_.size());
}

void SceneRenderer::gather(Engine& engine, const media::Camera& camera,
                           const glm::mat4& view_projection, float projection_scale) {
    // What this camera sees (rough sphere-against-frustum test), opaque front to back so the
    // depth test rejects hidden pixels early (the software rasteriser is fill-bound), then
    // transparent back to front.
    const Vec3 eye = camera.transform().position();
    items_.clear();
    for (const media::MeshRenderer* r : renderers_) {
        const GpuMesh* mesh = cache_.mesh(r->mesh, engine.log());
        if (!mesh) continue;
        const glm::mat4 model = r->transform().world_matrix();
        const Vec3 centre = Vec3(model * glm::vec4(mesh->centre, 1));
        const float radius = mesh->radius * max_scale(model);
        const glm::vec4 clip = view_projection * glm::vec4(centre, 1);
        const float distance = glm::length(centre - eye);
        if (distance - radius > camera.farClipPlane) continue;
        if (clip.w + radius < camera.nearClipPlane) continue;  // entirely behind the camera
        if (clip.w > radius) {
            // Outside the side planes by more than the bounding radius (in clip units).
            const float slack = radius * projection_scale;
            if (std::abs(clip.x) > clip.w + slack || std::abs(clip.y) > clip.w + slack) continue;
        }
        unsigned texture = cache_.white();
        if (!r->texture.empty())
            if (const GpuTexture* t = cache_.texture("textures", r->texture, engine.log()))
                texture = t->id;
        items_.push_back({r, mesh, texture, model, distance, r->color.a < 0.999f});
    }
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        return a.transparent ? a.distance > b.distance : a.distance < b.distance;
    });
}

}  // namespace fb::render
