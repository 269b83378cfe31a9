/*
 * Supplies the light's direction, lookups for the sun and the scene settings, and the field
 * registration for both components. The two lookups ask the engine for an object of the type on
 * every call and keep no cached pointer.
 */
#include "platform/media/light.h"

#include "platform/core/engine.h"

std::vector<std::string> fb::EnumNames<fb::media::LightType>::names() {
    return {"Directional"};
}

namespace fb::media {

// Normalising removes any length error that a slightly non-unit rotation would pass on to the
// vector.
Vec3 Light::direction() const {
    return glm::normalize(transform().rotation() * Vec3(0, 0, 1));
}

Light* Light::sun(const Engine& engine) {
    return engine.find_object_of_type<Light>();
}

void Light::describe(ClassBuilder<Light>& c) {
    c.field("type", &Light::type);
    c.field("color", &Light::color);
    c.field("intensity", &Light::intensity);
}

// The result can be null, so callers must handle a scene without settings.
RenderSettings* RenderSettings::find(const Engine& engine) {
    return engine.find_object_of_type<RenderSettings>();
}

void RenderSettings::describe(ClassBuilder<RenderSettings>& c) {
    c.field("fogColor", &RenderSettings::fogColor);
    c.field("fogDensity", &RenderSettings::fogDensity);
    c.field("fogEnabled", &RenderSettings::fogEnabled);
    c.field("ambientColor", &RenderSettings::ambientColor);
    c.field("hemisphereAmbient", &RenderSettings::hemisphereAmbient);
    c.field("ambientSkyColor", &RenderSettings::ambientSkyColor);
    c.field("ambientGroundColor", &RenderSettings::ambientGroundColor);
    c.field("skyZenithColor", &RenderSettings::skyZenithColor);
    c.field("skyHorizonColor", &RenderSettings::skyHorizonColor);
    c.field("sunSize", &RenderSettings::sunSize);
}

}  // namespace fb::media
