#include "app/classes.h"

#include "ads/register.h"
#include "analytics/register.h"
#include "app/demo/lifecycle_probe.h"
#include "app/demo/physics_probe.h"
#include "behaviours/register.h"
#include "level/register.h"
#include "menus/register.h"
#include "platform/cameras/register.h"
#include "platform/media/register.h"
#include "platform/minimap/register.h"
#include "platform/pathfollow/register.h"
#include "platform/physics/register.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/register.h"

namespace fb {

void register_all_classes() {
    // Describing a class twice is harmless, so this may be called more than once.
    ui::register_ui_classes();
    media::register_media_classes();
    physics::register_physics_classes();
    register_behaviour_classes();
    register_menu_classes();  // with the splash controllers and the animation components
    demo::register_demo_classes();
    register_level_classes();
    demo::register_physics_demo_classes();
    vehicle::register_vehicle_classes();
    minimap::register_minimap_classes();
    pathfollow::register_pathfollow_classes();
    cameras::register_camera_classes();
    register_ads_classes();
    register_analytics_classes();
}

}  // namespace fb
