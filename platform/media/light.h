// Light and RenderSettings: the scene's sun (a directional light shining along its object's
// forward) and the scene-wide fog and ambient colour. Components created by the scene loader;
// the window layer reads the first active one of each when drawing.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace fb {
class Engine;
}

namespace fb::media {

enum class LightType { Directional };

class Light : public Component {
  public:
    LightType type = LightType::Directional;
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    /// The direction the light travels (its object's forward).
    Vec3 direction() const;
    /// The first active, enabled light of the scene, or nullptr.
    static Light* sun(const Engine& engine);
    static void describe(ClassBuilder<Light>& c);
};

/// Fog (exponential squared) and ambient light; one per scene.
class RenderSettings : public Component {
  public:
    Color fogColor{0.5f, 0.6f, 0.7f, 1};
    float fogDensity = 0.01f;
    bool fogEnabled = false;
    Color ambientColor{0.35f, 0.37f, 0.42f, 1};
    /// Sky-and-ground ambient: faces turned up get ambientSkyColor, faces turned down
    /// ambientGroundColor, blended by the face's slope (ambientColor is then unused).
    bool hemisphereAmbient = false;
    Color ambientSkyColor{0.52f, 0.6f, 0.74f, 1};
    Color ambientGroundColor{0.34f, 0.3f, 0.22f, 1};
    /// The sky of a camera that clears to its skybox: a gradient from skyZenithColor overhead
    /// to the horizon (the fog colour, so distant meshes meet it) with the sun's disc.
    Color skyZenithColor{0.3f, 0.52f, 0.86f, 1};
    Color skyHorizonColor{0.78f, 0.86f, 0.93f, 1};  ///< the horizon when there is no fog
    float sunSize = 2.5f;                           ///< the disc's angular radius, degrees
    /// The scene's active settings, or nullptr (no fog, default ambient).
    static RenderSettings* find(const Engine& engine);
    static void describe(ClassBuilder<RenderSettings>& c);
};

}  // namespace fb::media

template <>
struct fb::EnumNames<fb::media::LightType> {
    static std::vector<std::string> names();
};
