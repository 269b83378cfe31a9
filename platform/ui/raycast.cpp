/*
 * Finds the widget under a screen point by walking the draw list backwards, then climbs the
 * parents to the object that receives the event.
 */
#include "platform/ui/raycast.h"

#include "platform/core/engine.h"

namespace fb::ui {

RaycastHit handler_for(const Layout& layout, GameObject& object) {
    RaycastHit hit;
    hit.canvas = layout.canvas_of(object);
    // The climb ends where the canvas changes, so a handler belonging to another canvas is never
    // returned.
    for (GameObject* at = &object; at && hit.canvas && layout.canvas_of(*at) == hit.canvas;
         at = at->parent()) {
        hit.button = first_enabled<Button>(*at);
        hit.trigger = first_enabled<EventTrigger>(*at);
        if (hit.button || hit.trigger) {
            hit.handler = at;
            break;
        }
    }
    return hit;
}

RaycastHit raycast(const Layout& layout, Vec2 point) {
    const auto& items = layout.draw_list();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->graphic->raycastTarget || !it->rect.contains(point)) continue;
        RaycastHit hit = handler_for(layout, it->graphic->game_object());
        hit.graphic = it->graphic;
        hit.canvas = it->canvas;
        // Returned even without a handler: a plain graphic still blocks what lies beneath it.
        return hit;
    }
    return {};
}

RaycastHit raycast(const Engine& engine, Vec2 point, Vec2 screen) {
    return raycast(Layout::compute(engine, screen), point);
}

}  // namespace fb::ui
