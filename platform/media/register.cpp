/*
 * Adds the component classes of this folder to the global registry, each under a text name equal
 * to its class name; a new component class needs its own line here.
 */
#include "platform/media/register.h"

#include "platform/core/registry.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "platform/media/light.h"
#include "platform/media/line_ribbon.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/static_batch.h"

namespace fb::media {

void register_media_classes() {
    auto& r = ClassRegistry::global();
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Camera>("Camera");
    r.add<Light>("Light");
    r.add<RenderSettings>("RenderSettings");
    r.add<AudioSource>("AudioSource");
    r.add<LineRibbon>("LineRibbon");
    r.add<StaticBatch>("StaticBatch");
}

}  // namespace fb::media
