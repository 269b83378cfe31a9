// Routes pointer presses and releases to the widgets: a press goes to the handler the raycast
// finds, a release over the same Button clicks it. The window layer keeps one router for the
// mouse; the automation console presses through the *_by_path helpers, which share the same
// pressed state (kept on the widgets themselves), so both paths behave alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/raycast.h"

namespace fb {
class Engine;
}

namespace fb::ui {

class PointerRouter {
  public:
    /// Raycasts for a screen the size of the engine's device facts unless set_screen_size is used.
    explicit PointerRouter(Engine& engine) : engine_(engine) {}

    void set_screen_size(Vec2 screen) { screen_ = screen; }
    Vec2 screen_size() const;

    /// The pointer goes down at `point` (pixels, origin bottom-left): the hit handler's Button
    /// shows pressed and its EventTrigger runs pointerDown. Returns what was hit.
    RaycastHit pointer_down(Vec2 point);
    /// The pointer comes up at `point`: every held widget is released and its EventTrigger runs
    /// pointerUp; a Button held down and released over its own handler is clicked (if it is
    /// still interactable and active). Returns true when a click ran.
    bool pointer_up(Vec2 point);
    /// Some widget is held down by a pointer.
    bool any_pressed() const;

  private:
    /// Widgets a pointer held down, let go of by release_all.
    struct Held {
        std::vector<Weak<Button>> buttons;
        std::vector<Weak<EventTrigger>> triggers;
    };
    /// Lets go of every held widget of the scene and the kept objects, and returns them.
    Held release_all();

    Engine& engine_;
    Vec2 screen_{0, 0};
};

/// What a console press returned: ok, or refused with the reason.
struct PressResult {
    bool ok;
    std::string error;
};

/// Clicks the object at `path` (down then up at the centre of its rectangle, through the same
/// raycast as the mouse). Refused when the path does not exist, the object is hidden, has no
/// Button or EventTrigger, its Button is not interactable, or something else covers its centre.
PressResult press_by_path(Engine& engine, std::string_view path, Vec2 screen_size);
/// Only the press half of press_by_path (same checks).
PressResult pointer_down_by_path(Engine& engine, std::string_view path, Vec2 screen_size);
/// Only the release half, at the centre of the object at `path`. Refused when nothing is held
/// down or the object could not be touched (a Button made non-interactable while held is still
/// released, without a click).
PressResult pointer_up_by_path(Engine& engine, std::string_view path, Vec2 screen_size);

}  // namespace fb::ui
