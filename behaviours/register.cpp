/*
 * Adds the scene behaviours to the global class registry, each under a string spelt exactly like
 * its class. The UI, media and physics registrations are placed between them because some
 * behaviours have fields that name classes from those groups. A group therefore has to be
 * registered before the first behaviour that refers to it, and a new behaviour belongs below the
 * groups its own fields name.
 */
#include "behaviours/register.h"

#include "behaviours/bike_rotation_script.h"
#include "behaviours/canvas_setting.h"
#include "behaviours/enable_disable_handler.h"
#include "behaviours/ignore_collisions.h"
#include "behaviours/moving_props.h"
#include "behaviours/rotate_camera.h"
#include "behaviours/scrolling_textures.h"
#include "behaviours/show_fps.h"
#include "platform/core/registry.h"
#include "platform/media/register.h"
#include "platform/physics/register.h"
#include "platform/ui/widgets.h"

namespace fb {

void register_behaviour_classes() {
    ui::register_ui_classes();  // the behaviours' fields name widget classes
    auto& registry = ClassRegistry::global();
    registry.add<CanvasSetting>("CanvasSetting");
    registry.add<Enable_Disable_Handler>("Enable_Disable_Handler");
    registry.add<showFPS>("showFPS");
    media::register_media_classes();  // the texture scrollers' fields name MeshRenderer
    // The scrollers further down, River, rotaionimage and Animationtexture, are the ones that need
    // the media classes registered above.
    registry.add<BikeRotationScript>("BikeRotationScript");
    registry.add<RotateCamera>("RotateCamera");
    registry.add<Rotator>("Rotator");
    registry.add<rotate>("rotate");
    registry.add<Movement>("Movement");
    registry.add<River>("River");
    registry.add<rotaionimage>("rotaionimage");
    registry.add<Animationtexture>("Animationtexture");
    physics::register_physics_classes();  // IgnoreCollisions names colliders
    registry.add<IgnoreCollisions>("IgnoreCollisions");
}

}  // namespace fb
