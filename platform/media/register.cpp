#include "platform/media/register.h"

#include "platform/core/registry.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "platform/media/light.h"
#include "platform/media/mesh_renderer.h"

namespace fb::media {

void register_media_classes() {
    auto& r = ClassRegistry::global();
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Camera>("Camera");
    r.add<Light>("Light");
    r.add<RenderSettings>("RenderSettings");
    r.add<AudioSource>("AudioSource");
}

}  // namespace fb::media
