// Describes the 3D and audio component classes (MeshRenderer, Camera, Light, RenderSettings,
// AudioSource) in the global class registry. The app and the tests call it once at start.
#pragma once

namespace fb::media {

void register_media_classes();

}  // namespace fb::media
