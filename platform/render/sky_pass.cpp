/*
 * Paints the sky by running one screen-covering triangle through a shader that works out a view
 * direction for each pixel and colours it by height and by closeness to the sun. The constructor
 * looks up the uniforms and makes an empty vertex array; draw() fills the uniforms from the camera
 * and the look, then draws through the depth test. It has to run after the opaque meshes, since
 * their depths are what keeps the sky off them.
 */
#include "platform/render/sky_pass.h"

#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl.h"
#include "platform/render/shader.h"

namespace fb::render {

namespace {

// Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3). The screen's corner (1, 1) lies on
// the long edge, so the whole screen is covered.
const char* kVertex = R"(#version 330 core
uniform mat4 u_inverse;  // inverse of projection × view rotation
out vec4 v_far;
void main() {
    // One triangle that covers the screen, from the vertex number alone.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    // The far point under each pixel is linear across the screen: reckon it at the corners.
    v_far = u_inverse * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 0.99999, 1.0);  // just inside the far plane, behind every mesh
}
)";

// Below the horizon `up` is 0, which leaves the plain horizon colour there.
const char* kFragment = R"(#version 330 core
in vec4 v_far;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_sun;  // toward the sun
uniform vec3 u_sun_color;
uniform float u_sun_cos;  // cosine of the disc's angular radius (above 1: no disc)
out vec4 frag;
void main() {
    vec3 dir = normalize(v_far.xyz / v_far.w);
    float up = max(dir.y, 0.0);
    vec3 sky = mix(u_horizon, u_zenith, up);  // a pale band of haze just above the horizon
    float toward = dot(dir, u_sun);
    float edge = fwidth(toward);
    // A soft glow round the sun, then the disc with an anti-aliased edge. Beyond 25 degrees the
    // glow adds under a thousandth: the software rasteriser skips blocks of sky all that far.
    if (toward > 0.9) {
        sky += u_sun_color * 0.25 * pow(toward, 64.0);
        float disc = smoothstep(u_sun_cos - edge, u_sun_cos + edge, toward);
        sky = mix(sky, vec3(1.0, 0.98, 0.9), disc);
    }
    frag = vec4(sky, 1.0);
}
)";

}  // namespace

SkyPass::SkyPass() : shader_(std::make_unique<ShaderProgram>(kVertex, kFragment)) {
    u_inverse_ = shader_->uniform("u_inverse");
    u_zenith_ = shader_->uniform("u_zenith");
    u_horizon_ = shader_->uniform("u_horizon");
    u_sun_ = shader_->uniform("u_sun");
    u_sun_color_ = shader_->uniform("u_sun_color");
    u_sun_cos_ = shader_->uniform("u_sun_cos");
    // It has no attributes, but a core profile does not draw without a vertex array bound.
    glGenVertexArrays(1, &vao_);
}

SkyPass::~SkyPass() {
    glDeleteVertexArrays(1, &vao_);
}

void SkyPass::draw(const glm::mat4& view, const glm::mat4& projection, const SkyLook& look) {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const glm::mat4 rotation{glm::mat3(view)};  // directions only: the sky is infinitely far
    const glm::mat4 inverse = glm::inverse(projection * rotation);
    shader_->use();
    glUniformMatrix4fv(u_inverse_, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(u_zenith_, 1, glm::value_ptr(look.zenith));
    glUniform3fv(u_horizon_, 1, glm::value_ptr(look.horizon));
    glUniform3fv(u_sun_, 1, glm::value_ptr(look.sun_towards));
    glUniform3fv(u_sun_color_, 1, glm::value_ptr(look.sun_color));
    const float radius = look.sun_radius_degrees * 3.14159265f / 180;
    // The default 2.5 degrees gives about 0.99905. The dot product of two unit vectors does not go
    // above 1, so a threshold of 2 leaves the disc out.
    glUniform1f(u_sun_cos_, look.sun_radius_degrees > 0 ? std::cos(radius) : 2.0f);
    // At the far plane, through the depth test: only pixels no opaque mesh covered are shaded.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);  // whichever winding the meshes left set
    glEnable(GL_DEPTH_TEST);
    // With the default depth range the triangle lies at 0.99999 × 0.5 + 0.5 = 0.999995: it passes
    // where the buffer was cleared to 1 and fails behind nearer meshes.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The mask also governs glClear: left off, it would make the next depth clear do nothing.
    glDepthMask(GL_TRUE);
    if (culling) glEnable(GL_CULL_FACE);
    glUseProgram(static_cast<GLuint>(program));
}

}  // namespace fb::render
