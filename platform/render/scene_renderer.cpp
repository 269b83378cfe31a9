/*
 * Draws a frame camera by camera with one mesh shader. draw() collects what the cameras share,
 * sets the common GL state and lighting, runs the cameras with a render target, then those for the
 * screen. For each, draw_camera() clears its rectangle, has gather() refill items_ in drawing
 * order and walks that list: opaque items, the sky if asked for, then transparent ones. items_,
 * lighting_ and stats_ are members shared by these steps, so the order of the calls in draw()
 * matters and cameras cannot be drawn side by side.
 */
#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/engine.h"
#include "platform/media/camera.h"
#include "platform/media/light.h"
#include "platform/media/mesh_renderer.h"
#include "platform/render/dynamic_meshes.h"
#include "platform/render/gl.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/merged_draws.h"
#include "platform/render/render_targets.h"
#include "platform/render/scene_lighting.h"
#include "platform/render/shader.h"

namespace fb::render {

namespace {

// Light is reckoned per vertex: the town is flat-shaded low-poly (a face's vertices share its
// normal), so the picture is the same while the software rasteriser's per-pixel work shrinks to
// a texture read and the fog. The fog stays per pixel: a large ground quad's far corners would
// fog its near middle too.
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
uniform vec4 u_color;
uniform vec3 u_sun_direction;  // the way the light travels
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;     // ambient from above (the sky) ...
uniform vec3 u_ambient_ground;  // ... and from below (the ground)
uniform float u_emission;       // how much of the colour shows unlit
// Two vec4s, not three: the software rasteriser stores every input of every triangle it bins,
// so the uv rides in their spare components and the draw's alpha is a uniform.
out vec4 v_light_u;  // light × tint × colour, then the texture's u
out vec4 v_view_v;   // view-space position (its length per pixel is the fog distance), then v
void main() {
    vec4 view_position = u_view * u_model * vec4(a_position, 1.0);
    gl_Position = u_projection * view_position;
    vec3 n = normalize(u_normal_matrix * a_normal);
    float lit = max(dot(n, -u_sun_direction), 0.0);
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
    vec3 light = mix(ambient + u_sun_color * lit, vec3(1.0), u_emission);
    vec2 uv = a_uv * u_uv_transform.xy + u_uv_transform.zw;
    uv.y = 1.0 - uv.y;  // images keep their rows from the top
    v_light_u = vec4(light * a_tint * u_color.rgb, uv.x);
    v_view_v = vec4(view_position.xyz, uv.y);
}
)";

// The squared distance comes straight from dot(view, view), which saves a square root. With
// density 0.01, a pixel 100 units away keeps exp(-1), about 37%, of its own colour, and one 200
// units away exp(-4), about 2%. Fog changes the colour but not the alpha.
const char* kFragment = R"(#version 330 core
in vec4 v_light_u;
in vec4 v_view_v;
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform vec3 u_fog_color;
uniform float u_fog_density;  // 0: no fog
out vec4 frag;
void main() {
    vec4 base = texture(u_texture, vec2(v_light_u.w, v_view_v.w)) * vec4(v_light_u.rgb, u_color.a);
    vec3 view = v_view_v.xyz;
    float fog = exp(-u_fog_density * u_fog_density * dot(view, view));  // exp(-(d·density)²)
    frag = vec4(mix(u_fog_color, base.rgb, fog), base.a);
}
)";

}  // namespace

// Needs a current GL context. The cache is held by reference and must outlive the renderer.
// Members are initialised in the order the class declares them, so shader_ has to stay declared
// before lighting_uniforms_, which reads its uniform locations.
SceneRenderer::SceneRenderer(GpuCache& cache)
    : cache_(cache),
      shader_(std::make_unique<ShaderProgram>(kVertex, kFragment)),
      lighting_uniforms_(std::make_unique<LightingUniforms>(*shader_)),
      sky_(std::make_unique<SkyPass>()),
      targets_(std::make_unique<RenderTargets>()),
      dynamic_(std::make_unique<DynamicMeshes>()),
      merged_(std::make_unique<MergedDraws>()) {
    const ShaderProgram& p = *shader_;
    // Filled by position, so this list must follow the field order of Uniforms; all the fields are
    // ints, and a swap would compile unnoticed.
    uniforms_ = {p.uniform("u_model"),        p.uniform("u_view"),
                 p.uniform("u_projection"),   p.uniform("u_normal_matrix"),
                 p.uniform("u_uv_transform"), p.uniform("u_color"),
                 p.uniform("u_emission")};
    // glUniform calls write to the program in use, hence use() before setting the sampler. The
    // value stays with the program, so it need not be set again per frame.
    p.use();
    glUniform1i(p.uniform("u_texture"), 0);  // every draw samples texture unit 0
    glUseProgram(0);
}

// Defined here, where the types held by unique_ptr are complete; in the header they are only
// declared and could not be deleted.
SceneRenderer::~SceneRenderer() = default;

int SceneRenderer::draw(Engine& engine, int width, int height) {
    stats_ = {};
    glViewport(0, 0, width, height);
    media::Camera::drawing_order(engine, cameras_);
    if (cameras_.empty()) {
        // This path returns before the scissor test is turned on, so the clear covers the whole
        // framebuffer.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return 0;
    }
    // The renderers, the sun and the fog are the same for every camera of the frame: find them
    // once.
    find_drawables(engine);
    // Once per frame and not per camera, because gather() may open merged groups for several
    // cameras in turn.
    merged_->begin_frame();
    lighting_ = SceneLighting::of(engine);
    // The program must be current before apply(), and it stays in use for every camera that
    // follows, since draw_camera() sets uniforms without choosing a program.
    shader_->use();
    lighting_uniforms_->apply(lighting_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    // Runs after the shared state is set, as it goes through draw_camera() too, and puts the
    // caller's framebuffer back before the screen cameras draw.
    draw_target_cameras(engine);
    int drawn = 0;
    for (const media::Camera* cam : cameras_)
        if (cam->targetTexture.empty()) drawn += draw_camera(engine, *cam, width, height);
    // stats_.draw_calls already holds the target cameras' count, so the sum covers both kinds,
    // while the returned number covers the screen cameras alone.
    stats_.draw_calls += drawn;
    // Waits for the last camera, since each camera's items may point at meshes that dynamic_
    // holds.
    dynamic_->end_frame();

    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    return drawn;
}

int SceneRenderer::draw_camera(Engine& engine, const media::Camera& camera, int width, int height) {
    const Vec2 vp_pos = glm::clamp(camera.viewportPosition, Vec2(0), Vec2(1));
    // The size is limited to what is left beyond the position: at x 0.5 a size of 0.8 becomes 0.5,
    // so a 1280 pixel width gives vx 640 and vw 640.
    const Vec2 vp_size = glm::clamp(camera.viewportSize, Vec2(0), Vec2(1) - vp_pos);
    const int vx = static_cast<int>(std::lround(vp_pos.x * width));
    const int vy = static_cast<int>(std::lround(vp_pos.y * height));
    const int vw = static_cast<int>(std::lround(vp_size.x * width));
    const int vh = static_cast<int>(std::lround(vp_size.y * height));
    // A rectangle that rounds to nothing is skipped before any clear or culling; this also keeps
    // vh from being 0 in the aspect ratio below.
    if (vw <= 0 || vh <= 0) return 0;
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor box, so without this a small camera's
    // clear would wipe the whole picture.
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

    // Comes before the binding trackers below: it can upload textures and meshes, which may change
    // what is bound.
    gather(engine, camera, projection * view, std::max(projection[0][0], projection[1][1]));
    glUniformMatrix4fv(uniforms_.view, 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(uniforms_.projection, 1, GL_FALSE, glm::value_ptr(projection));

    // Neighbouring items often share a mesh, a texture or a winding: set each only on change.
    unsigned bound_vao = 0, bound_texture = 0;
    // 0 is neither GL_CW nor GL_CCW, so the first item always sets the winding.
    GLenum front_face = 0;
    bool blending = false;
    bool sky_pending = camera.clearFlags == media::ClearFlags::Skybox;
    auto draw_sky = [&] {
        // The loop goes on setting mesh uniforms after this call, so it relies on the mesh program
        // being the current one again.
        sky_->draw(view, projection, lighting_.sky);
        sky_pending = false;
        bound_vao = 0;  // the sky pass binds its own
    };
    for (const Item& item : items_) {
        // The sky must be in place before the first transparent item, which blends with the colour
        // behind it; drawn later, it would be missing from that blend.
        if (item.transparent && sky_pending) draw_sky();
        if (item.transparent && !blending) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Transparent items are still tested against depth but do not write it, so one does
            // not hide another drawn after it.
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
        // Keeps normals perpendicular under uneven scale: with scale (2, 1, 1) a normal along (1,
        // 1, 0) becomes (0.5, 1, 0), which the vertex shader then normalises.
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(linear));
        glUniformMatrix4fv(uniforms_.model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(uniforms_.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
        glUniform4fv(uniforms_.uv_transform, 1, glm::value_ptr(item.uv_transform));
        glUniform4f(uniforms_.color, item.color.r, item.color.g, item.color.b, item.color.a);
        glUniform1f(uniforms_.emission, item.emission);
        glDrawElements(GL_TRIANGLES, item.mesh->index_count, GL_UNSIGNED_INT, nullptr);
        stats_.triangles += item.mesh->index_count / 3;
    }
    // Reached when no transparent item triggered the sky, including when items_ is empty.
    if (sky_pending) draw_sky();
    if (blending) {  // the next camera's clear must reach the depth buffer
        // glClear obeys the depth mask as well, so it must be writable again before another camera
        // clears.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    stats_.gl_draws += static_cast<int>(items_.size());
    int meshes = 0;
    // A merged item counts for all its members: two plain items and one merged from five add 3 to
    // gl_draws but return 7.
    for (const Item& item : items_) meshes += item.meshes;
    return meshes;
}

}  // namespace fb::render
