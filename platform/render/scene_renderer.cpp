#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/engine.h"
#include "platform/media/camera.h"
#include "platform/media/light.h"
#include "platform/media/mesh_data.h"
#include "platform/media/mesh_renderer.h"
#include "platform/render/gl.h"
#include "platform/render/gpu_cache.h"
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
out float v_distance;
void main() {
    vec4 view_position = u_view * u_model * vec4(a_position, 1.0);
    gl_Position = u_projection * view_position;
    v_normal = u_normal_matrix * a_normal;
    v_uv = a_uv * u_uv_transform.xy + u_uv_transform.zw;
    v_tint = a_tint;
    v_distance = length(view_position.xyz);
}
)";

const char* kFragment = R"(#version 330 core
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_tint;
in float v_distance;
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform vec3 u_sun_direction;  // the way the light travels
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_fog_color;
uniform float u_fog_density;  // 0: no fog
out vec4 frag;
void main() {
    vec4 base = texture(u_texture, vec2(v_uv.x, 1.0 - v_uv.y)) * u_color * vec4(v_tint, 1.0);
    vec3 n = normalize(v_normal);
    float lit = max(dot(n, -u_sun_direction), 0.0);
    vec3 colour = base.rgb * (u_ambient + u_sun_color * lit);
    float f = u_fog_density * v_distance;
    float fog = clamp(exp(-f * f), 0.0, 1.0);
    frag = vec4(mix(u_fog_color, colour, fog), base.a);
}
)";

Vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}

}  // namespace

SceneRenderer::SceneRenderer(GpuCache& cache)
    : cache_(cache), shader_(std::make_unique<ShaderProgram>(kVertex, kFragment)) {}

SceneRenderer::~SceneRenderer() = default;

int SceneRenderer::draw(Engine& engine, int width, int height) {
    glViewport(0, 0, width, height);
    const auto cameras = media::Camera::drawing_order(engine);
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return 0;
    }
    // The renderers are the same for every camera of the frame: gather them once.
    renderers_.clear();
    engine.visit_active([&](GameObject& o) {
        for (auto* r : o.get_components<media::MeshRenderer>())
            if (r->enabled()) renderers_.push_back(r);
    });
    int drawn = 0;
    for (media::Camera* cam : cameras) drawn += draw_camera(engine, *cam, width, height);
    glDisable(GL_SCISSOR_TEST);
    return drawn;
}

int SceneRenderer::draw_camera(Engine& engine, media::Camera& camera, int width, int height) {
    const Vec2 vp_pos = glm::clamp(camera.viewportPosition, Vec2(0), Vec2(1));
    const Vec2 vp_size = glm::clamp(camera.viewportSize, Vec2(0), Vec2(1) - vp_pos);
    const int vx = static_cast<int>(std::lround(vp_pos.x * width));
    const int vy = static_cast<int>(std::lround(vp_pos.y * height));
    const int vw = static_cast<int>(std::lround(vp_size.x * width));
    const int vh = static_cast<int>(std::lround(vp_size.y * height));
    if (vw <= 0 || vh <= 0) return 0;
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);

    const media::RenderSettings* settings = media::RenderSettings::find(engine);
    const bool fog = settings && settings->fogEnabled && settings->fogDensity > 0;
    switch (camera.clearFlags) {
        case media::ClearFlags::Skybox: {
            // A plain sky: the fog colour when there is fog (so the horizon blends), else blue.
            const Color sky = fog ? settings->fogColor : Color{0.55f, 0.74f, 0.92f, 1};
            glClearColor(sky.r, sky.g, sky.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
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

    const glm::mat4 view = camera.view_matrix();
    const glm::mat4 projection = camera.projection_matrix(static_cast<float>(vw) / vh);
    const glm::mat4 view_projection = projection * view;
    const Vec3 eye = camera.transform().position();

    // Gather what this camera sees (rough sphere-against-frustum test), opaque front to back so
    // the depth test rejects hidden pixels early (the software rasteriser is fill-bound), then
    // transparent back to front.
    items_.clear();
    for (media::MeshRenderer* r : renderers_) {
        const GpuMesh* mesh = cache_.mesh(r->mesh, engine.log());
        if (!mesh) continue;
        const glm::mat4 model = r->transform().world_matrix();
        const media::MeshData* data = media::MeshLibrary::shared().get(r->mesh);
        const Vec3 centre_local = (data->bounds_min + data->bounds_max) * 0.5f;
        const float radius_local = glm::length(data->bounds_max - data->bounds_min) * 0.5f;
        const Vec3 centre = Vec3(model * glm::vec4(centre_local, 1));
        const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                      glm::length(Vec3(model[2]))});
        const float radius = radius_local * scale;
        const glm::vec4 clip = view_projection * glm::vec4(centre, 1);
        const float distance = glm::length(centre - eye);
        if (distance - radius > camera.farClipPlane) continue;
        if (clip.w + radius < camera.nearClipPlane) continue;  // entirely behind the camera
        if (clip.w > radius) {
            // Outside the side planes by more than the bounding radius (in clip units).
            const float slack = radius * std::max(projection[0][0], projection[1][1]);
            if (std::abs(clip.x) > clip.w + slack || std::abs(clip.y) > clip.w + slack) continue;
        }
        items_.push_back({r, model, distance, r->color.a < 0.999f});
    }
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        return a.transparent ? a.distance > b.distance : a.distance < b.distance;
    });

    shader_->use();
    glUniformMatrix4fv(shader_->uniform("u_view"), 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(shader_->uniform("u_projection"), 1, GL_FALSE, glm::value_ptr(projection));
    const media::Light* sun = media::Light::sun(engine);
    const Vec3 sun_dir = sun ? sun->direction() : glm::normalize(Vec3(0.3f, -1, 0.4f));
    const Vec3 sun_col = sun ? rgb(sun->color) * sun->intensity : Vec3(0.8f);
    const Vec3 ambient = settings ? rgb(settings->ambientColor) : Vec3(0.35f, 0.37f, 0.42f);
    glUniform3fv(shader_->uniform("u_sun_direction"), 1, glm::value_ptr(sun_dir));
    glUniform3fv(shader_->uniform("u_sun_color"), 1, glm::value_ptr(sun_col));
    glUniform3fv(shader_->uniform("u_ambient"), 1, glm::value_ptr(ambient));
    const Vec3 fog_col = settings ? rgb(settings->fogColor) : Vec3(0);
    glUniform3fv(shader_->uniform("u_fog_color"), 1, glm::value_ptr(fog_col));
    glUniform1f(shader_->uniform("u_fog_density"), fog ? settings->fogDensity : 0.0f);
    glUniform1i(shader_->uniform("u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our view transform mirrors the scene's left-handed axes into OpenGL's right-handed ones,
    // which turns the meshes' counter-clockwise faces clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    bool blending = false;
    const int u_model = shader_->uniform("u_model");
    const int u_normal = shader_->uniform("u_normal_matrix");
    const int u_uv = shader_->uniform("u_uv_transform");
    const int u_color = shader_->uniform("u_color");
    for (const Item& item : items_) {
        media::MeshRenderer& r = *item.renderer;
        if (item.transparent && !blending) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        const GpuMesh* mesh = cache_.mesh(r.mesh, engine.log());
        unsigned tex = cache_.white();
        if (!r.texture.empty())
            if (const GpuTexture* t = cache_.texture("textures", r.texture, engine.log()))
                tex = t->id;
        glBindTexture(GL_TEXTURE_2D, tex);
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix4fv(u_model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(u_normal, 1, GL_FALSE, glm::value_ptr(normal_matrix));
        // A mirrored object (negative scale) turns its faces the other way round.
        glFrontFace(glm::determinant(glm::mat3(item.model)) < 0 ? GL_CCW : GL_CW);
        const Vec2 offset = r.texture_offset();
        glUniform4f(u_uv, r.textureScale.x, r.textureScale.y, offset.x, offset.y);
        glUniform4f(u_color, r.color.r, r.color.g, r.color.b, r.color.a);
        glBindVertexArray(mesh->vao);
        glDrawElements(GL_TRIANGLES, mesh->index_count, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    return static_cast<int>(items_.size());
}

}  // namespace fb::render
