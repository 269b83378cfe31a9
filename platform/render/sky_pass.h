// The sky behind a camera that clears to its skybox: a gradient from the zenith colour to the
// horizon colour (the fog's, so far meshes fade into it) with the sun's disc and glow, drawn as
// one full-screen triangle at the far plane after the opaque meshes (so only the pixels they
// leave are shaded). Owned by the scene renderer; create and destroy it with a GL context
// current.
#pragma once

#include <memory>

#include "platform/core/math.h"

namespace fb::render {

class ShaderProgram;

struct SkyLook {
    Vec3 zenith{0.3f, 0.52f, 0.86f};
    Vec3 horizon{0.78f, 0.86f, 0.93f};
    Vec3 sun_towards{0, 1, 0};  ///< unit vector from the scene toward the sun
    Vec3 sun_color{1, 0.95f, 0.85f};
    float sun_radius_degrees = 2.5f;  ///< 0: no disc
};

class SkyPass {
  public:
    SkyPass();
    ~SkyPass();
    /// Fills the bound viewport's uncovered pixels (depth still at the far plane) with the sky
    /// seen through `view` and `projection`. Leaves the depth buffer untouched and the program
    /// in use as it was; the vertex array binding is its own afterwards.
    void draw(const glm::mat4& view, const glm::mat4& projection, const SkyLook& look);

  private:
    std::unique_ptr<ShaderProgram> shader_;
    int u_inverse_ = -1, u_zenith_ = -1, u_horizon_ = -1, u_sun_ = -1, u_sun_color_ = -1,
        u_sun_cos_ = -1;
    unsigned vao_ = 0;
};

}  // namespace fb::render
