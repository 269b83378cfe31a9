// The light of a frame, read once from the scene: the sun, the sky-and-ground ambient, the fog
// and the sky's look; and the uniforms of the mesh shader that carry it. Used by the scene
// renderer. Internal to platform/render.
#pragma once

#include "platform/core/math.h"
#include "platform/render/sky_pass.h"

namespace fb {
class Engine;
}

namespace fb::render {

class ShaderProgram;

struct SceneLighting {
    Vec3 sun_direction;  ///< the way the light travels
    Vec3 sun_color;
    Vec3 ambient_sky, ambient_ground;  ///< equal for a flat ambient
    Vec3 fog_color;
    float fog_density = 0;  ///< 0: no fog
    SkyLook sky;
    /// From the scene's first sun and RenderSettings (defaults where there are none).
    static SceneLighting of(const Engine& engine);
};

/// The lighting uniforms of the mesh shader (u_sun_direction, u_sun_color, u_ambient_sky,
/// u_ambient_ground, u_fog_color, u_fog_density).
class LightingUniforms {
  public:
    explicit LightingUniforms(const ShaderProgram& program);
    /// Sets them on the program in use.
    void apply(const SceneLighting& light) const;

  private:
    int sun_direction_, sun_color_, ambient_sky_, ambient_ground_, fog_color_, fog_density_;
};

}  // namespace fb::render
