/*
 * Turns presses and releases at a screen point into widget actions. A press raycasts the point,
 * marks the Button and EventTrigger it hits as pressed and runs the trigger's pointerDown; a
 * release clears those marks, runs pointerUp and clicks the button if the point is still over it.
 * Holds live in two lists shared by all routers, so a press and its release may come from
 * different routers on the same engine. The by-path functions aim at an object's centre and refuse
 * with a reason when a touch there would not reach it.
 */
#include "platform/ui/pointer.h"

#include <vector>

#include "platform/core/engine.h"

namespace fb::ui {

namespace {

/// The outermost inactive object on the way from `object` to its root (why it is hidden).
const GameObject* hidden_by(const GameObject& object) {
    // Overwritten on the way up, so the last match wins: with an inactive panel holding an
    // inactive button, the panel is reported. Stays null when every object on the way is itself
    // active.
    const GameObject* found = nullptr;
    for (const GameObject* at = &object; at; at = at->parent())
        if (!at->active_self()) found = at;
    return found;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// `point` is meaningful only while `error` is empty.
struct Target {
    std::string error;
    Vec2 point{0, 0};
};

/// Where a console press on `path` lands, or why it cannot.
Target aim_at(Engine& engine, std::string_view path, Vec2 screen, bool needs_interactable) {
    GameObject* object = engine.find(path);
    if (!object) return {"no object at " + quoted(path)};
    if (!object->active_in_hierarchy()) {
        const GameObject* cause = hidden_by(*object);
        // The object's own flag is the outermost cause here, so there is no ancestor to name.
        if (!cause || cause == object) return {quoted(path) + " is hidden (inactive)"};
        return {quoted(path) + " is hidden (" + quoted(cause->path()) + " is inactive)"};
    }
    Button* button = first_enabled<Button>(*object);
    EventTrigger* trigger = first_enabled<EventTrigger>(*object);
    if (!button && !trigger) {
        if (object->get_component<Button>())
            return {"the Button of " + quoted(path) + " is disabled"};
        if (object->get_component<EventTrigger>())
            return {"the EventTrigger of " + quoted(path) + " is disabled"};
        return {quoted(path) + " has no Button or EventTrigger"};
    }
    // Only presses ask for this; a button that stopped being interactable while held can still be
    // let go.
    if (needs_interactable && button && !button->interactable)
        return {"the Button of " + quoted(path) + " is not interactable"};

    const Layout layout = Layout::compute(engine, screen);
    const Rect* rect = layout.rect_of(*object);
    if (!rect) return {quoted(path) + " is not on a screen canvas"};
    const Vec2 centre = rect->center();
    if (!Rect{0, 0, screen.x, screen.y}.contains(centre))
        return {"the centre of " + quoted(path) + " is off the screen"};
    const RaycastHit hit = raycast(layout, centre);
    // The object itself must handle the touch. A hit that another object handles counts as
    // covered, and the message names the graphic that was struck.
    if (hit.handler != object) {
        if (!hit.graphic)
            return {"nothing at the centre of " + quoted(path) +
                    " takes touches (no raycast target there)"};
        return {quoted(path) + " is covered by " + quoted(hit.graphic->game_object().path()) +
                " (" + std::string(hit.graphic->class_name()) + ")"};
    }
    return {{}, centre};
}

}  // namespace

// The widgets a pointer holds down now, of every engine: one pointer holds at most a button and
// a trigger at a time, so letting go needs no walk over a city of objects.
namespace {
// Weak references, because a widget can be destroyed while it is held.
std::vector<Weak<Button>> g_held_buttons;
std::vector<Weak<EventTrigger>> g_held_triggers;
}  // namespace

// Clears this engine's holds and returns the widgets that were still pressed, without running
// their actions; that is left to the caller. Dead entries are dropped as well, while those of
// other engines stay.
PointerRouter::Held PointerRouter::release_all() {
    Held held;
    std::erase_if(g_held_buttons, [&](const Weak<Button>& w) {
        Button* b = w.get();
        if (!b) return true;
        if (&b->engine() != &engine_) return false;
        if (b->pressed_) {
            b->pressed_ = false;
            held.buttons.emplace_back(b);
        }
        return true;
    });
    std::erase_if(g_held_triggers, [&](const Weak<EventTrigger>& w) {
        EventTrigger* t = w.get();
        if (!t) return true;
        if (&t->engine() != &engine_) return false;
        if (t->pressed_) {
            t->pressed_ = false;
            held.triggers.emplace_back(t);
        }
        return true;
    });
    return held;
}

Vec2 PointerRouter::screen_size() const {
    // Both sides must be positive: a size of 0 by 720 falls back to the device's screen.
    if (screen_.x > 0 && screen_.y > 0) return screen_;
    const DeviceFacts& d = engine_.device();
    return {static_cast<float>(d.screen_width), static_cast<float>(d.screen_height)};
}

RaycastHit PointerRouter::pointer_down(Vec2 point) {
    // One pointer: a press without a release before it forgets the old hold.
    release_all();
    RaycastHit hit = raycast(engine_, point, screen_size());
    if (hit.button) {
        // Marked and listed before pointerDown runs, so that action already sees the widgets as
        // held.
        hit.button->pressed_ = true;
        g_held_buttons.emplace_back(hit.button);
    }
    if (hit.trigger) {
        EventTrigger* trigger = hit.trigger;
        trigger->pressed_ = true;
        g_held_triggers.emplace_back(trigger);
        engine_.run_step(*trigger, "pointer down", [trigger] { trigger->pointerDown.run(); });
    }
    return hit;
}

// Returns true only when a button was clicked; running pointerUp alone gives false.
bool PointerRouter::pointer_up(Vec2 point) {
    // What the release is over is decided before any release action runs.
    const RaycastHit hit = raycast(engine_, point, screen_size());
    // Release actions may destroy what the release is over: hold it weakly.
    const Weak<Button> over_button(hit.button);

    // All marks are cleared before the first action runs, so an action that presses again starts a
    // new hold which this release does not wipe.
    const Held held = release_all();

    for (const auto& weak : held.triggers) {
        // pointerUp runs wherever the release lands, but not for a trigger that an earlier action
        // destroyed or disabled.
        EventTrigger* trigger = weak.get();
        if (!trigger || !trigger->is_active_and_enabled()) continue;
        engine_.run_step(*trigger, "pointer up", [trigger] { trigger->pointerUp.run(); });
    }

    for (const auto& weak : held.buttons) {
        Button* button = weak.get();
        // Sliding off the button before letting go cancels the click.
        if (!button || !over_button.same(button)) continue;
        // Checked after the pointerUp actions, so one that disables the button also prevents its
        // click.
        if (!button->interactable || !button->is_active_and_enabled()) return false;
        button->click();
        return true;
    }
    return false;
}

bool PointerRouter::any_pressed() const {
    for (const auto& w : g_held_buttons)
        if (const Button* b = w.get(); b && &b->engine() == &engine_ && b->pressed_) return true;
    for (const auto& w : g_held_triggers)
        if (const EventTrigger* t = w.get(); t && &t->engine() == &engine_ && t->pressed_)
            return true;
    return false;
}

PressResult pointer_down_by_path(Engine& engine, std::string_view path, Vec2 screen_size) {
    const Target target = aim_at(engine, path, screen_size, true);
    if (!target.error.empty()) return {false, target.error};
    PointerRouter router(engine);
    router.set_screen_size(screen_size);
    router.pointer_down(target.point);
    return {true, {}};
}

PressResult pointer_up_by_path(Engine& engine, std::string_view path, Vec2 screen_size) {
    PointerRouter router(engine);
    router.set_screen_size(screen_size);
    // Asked before aiming, so with nothing held this is the error even for a wrong path. If aiming
    // fails afterwards, the hold stays as it was.
    if (!router.any_pressed())
        return {false, "nothing is held down: press " + quoted(path) + " first"};
    const Target target = aim_at(engine, path, screen_size, false);
    if (!target.error.empty()) return {false, target.error};
    router.pointer_up(target.point);
    // Success means the release was delivered, not that a click followed: `path` may name another
    // widget than the pressed one.
    return {true, {}};
}

PressResult press_by_path(Engine& engine, std::string_view path, Vec2 screen_size) {
    const Target target = aim_at(engine, path, screen_size, true);
    if (!target.error.empty()) return {false, target.error};
    PointerRouter router(engine);
    router.set_screen_size(screen_size);
    // Both halves use the point found before the press. If pointerDown moves the widget away from
    // it, the release lands elsewhere and does not click.
    router.pointer_down(target.point);
    router.pointer_up(target.point);
    return {true, {}};
}

}  // namespace fb::ui
