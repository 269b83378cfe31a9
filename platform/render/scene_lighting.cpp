/*
 * Turns the scene's sun and settings, either of which may be absent, into one plain value, and
 * sends the mesh shader's share of it as uniforms. of() puts a fallback where something is absent,
 * so later code needs no null checks. apply() writes to whichever program is in use, so the one
 * given to the constructor must be current; the sky's part is not sent here.
 */
#include "platform/render/scene_lighting.h"

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/engine.h"
#include "platform/media/light.h"
#include "platform/render/gl.h"
#include "platform/render/shader.h"

namespace fb::render {

namespace {
Vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}
// Normalised because the vertex shader uses the vector as it is in dot(n, -u_sun_direction): the
// length of about 1.118 is divided out, giving roughly (0.27, -0.89, 0.36).
const Vec3 kDefaultSunDirection = glm::normalize(Vec3(0.3f, -1, 0.4f));
const Vec3 kDefaultSunColor(0.8f);
const Vec3 kDefaultAmbient(0.35f, 0.37f, 0.42f);
}  // namespace

SceneLighting SceneLighting::of(const Engine& engine) {
    SceneLighting l;
    const media::Light* sun = media::Light::sun(engine);
    const media::RenderSettings* settings = media::RenderSettings::find(engine);
    l.sun_direction = sun ? sun->direction() : kDefaultSunDirection;
    l.sun_color = sun ? rgb(sun->color) * sun->intensity : kDefaultSunColor;
    l.ambient_sky = l.ambient_ground = settings ? rgb(settings->ambientColor) : kDefaultAmbient;
    if (settings && settings->hemisphereAmbient) {
        l.ambient_sky = rgb(settings->ambientSkyColor);
        l.ambient_ground = rgb(settings->ambientGroundColor);
    }
    const bool fog = settings && settings->fogEnabled && settings->fogDensity > 0;
    l.fog_color = settings ? rgb(settings->fogColor) : Vec3(0);
    // Density 0 makes the shader's fog factor exp(0) = 1, so surfaces keep their own colour
    // whatever fog_color holds.
    l.fog_density = fog ? settings->fogDensity : 0.0f;
    if (settings) {
        l.sky.zenith = rgb(settings->skyZenithColor);
        // Under fog the horizon takes the fog's colour, the one distant meshes fade to, so the two
        // meet without an edge.
        l.sky.horizon = fog ? l.fog_color : rgb(settings->skyHorizonColor);
        l.sky.sun_radius_degrees = sun ? settings->sunSize : 0.0f;
    } else {
        l.sky.sun_radius_degrees = sun ? l.sky.sun_radius_degrees : 0.0f;
    }
    l.sky.sun_towards = -l.sun_direction;
    // Left unscaled by intensity, unlike the sun_color that lights the meshes: at intensity 2 a
    // red of 0.5 lights as 1.0 but stays 0.5 here.
    l.sky.sun_color = sun ? rgb(sun->color) : Vec3(1);
    return l;
}

LightingUniforms::LightingUniforms(const ShaderProgram& p)
    : sun_direction_(p.uniform("u_sun_direction")),
      sun_color_(p.uniform("u_sun_color")),
      ambient_sky_(p.uniform("u_ambient_sky")),
      ambient_ground_(p.uniform("u_ambient_ground")),
      fog_color_(p.uniform("u_fog_color")),
      fog_density_(p.uniform("u_fog_density")) {}

void LightingUniforms::apply(const SceneLighting& l) const {
    glUniform3fv(sun_direction_, 1, glm::value_ptr(l.sun_direction));
    glUniform3fv(sun_color_, 1, glm::value_ptr(l.sun_color));
    glUniform3fv(ambient_sky_, 1, glm::value_ptr(l.ambient_sky));
    glUniform3fv(ambient_ground_, 1, glm::value_ptr(l.ambient_ground));
    glUniform3fv(fog_color_, 1, glm::value_ptr(l.fog_color));
    glUniform1f(fog_density_, l.fog_density);
}

}  // namespace fb::render
