/*
 * Fills the global registry in dependency order: widget, animation and flow classes first, then
 * the menu's own, with CrossPromotion last.
 */
#include "menus/register.h"

#include "menus/cross_promotion.h"
#include "menus/garaje.h"
#include "menus/level_selection.h"
#include "menus/main_menu.h"
#include "menus/setting.h"
#include "platform/anim/register.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"
#include "state/flow_register.h"

namespace fb {

void register_menu_classes() {
    ui::register_ui_classes();  // fields name widget classes
    anim::register_anim_classes();
    register_flow_classes();
    auto& registry = ClassRegistry::global();
    registry.add<MainMenu>("MainMenu");
    registry.add<Garaje>("Garaje");
    registry.add<LevelSelection>("LevelSelection");
    registry.add<Setting>("Setting");
    // add returns the class description, which then receives one operation per links entry; the
    // other classes are already registered by then.
    CrossPromotion::describe_entries(registry.add<CrossPromotion>("CrossPromotion"));
}

}  // namespace fb
