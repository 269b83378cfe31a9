// What a touch at a screen point lands on: the topmost raycast-target graphic of the screen
// canvases and the Button / EventTrigger that receives the event. Stateless; callers (the
// pointer router, the automation console) raycast once per pointer event.
#pragma once

#include "platform/core/math.h"
#include "platform/ui/layout.h"

namespace fb {
class Engine;
class GameObject;
}  // namespace fb

namespace fb::ui {

struct RaycastHit {
    /// The topmost graphic under the point with raycastTarget on; nullptr when the touch
    /// reaches no widget (it falls through to the game).
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    /// The nearest object, from the graphic's own up to its canvas, with an enabled Button or
    /// EventTrigger; nullptr when the graphic blocks the touch but nothing handles it.
    GameObject* handler = nullptr;
    Button* button = nullptr;         ///< the handler's enabled Button, if any
    EventTrigger* trigger = nullptr;  ///< the handler's enabled EventTrigger, if any

    bool blocked() const { return graphic != nullptr; }
};

/// Raycasts `point` (pixels, origin bottom-left) against a computed layout: topmost canvas
/// first, and within it the graphic drawn last first.
RaycastHit raycast(const Layout& layout, Vec2 point);
/// Lays out the engine's canvases for `screen` pixels and raycasts `point`.
RaycastHit raycast(const Engine& engine, Vec2 point, Vec2 screen);

/// The Button / EventTrigger handler a hit on `object` would reach: on it or its nearest
/// ancestor within its canvas. `graphic` stays empty.
RaycastHit handler_for(const Layout& layout, GameObject& object);

}  // namespace fb::ui
