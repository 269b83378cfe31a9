/*
 * Turns device feeds into state that game code can poll during a frame. Held keys and the pointer
 * position persist, while edges and motion pile up until end_frame() clears them, so a key pressed
 * and released between two frames still shows both edges. Touches are matched by finger id, and a
 * lifted finger stays listed until end_frame() has run.
 */
#include "platform/core/input.h"

namespace fb {

float Input::axis(std::string_view name) const {
    if (name == "Mouse X") return mouse_axes_.x;
    if (name == "Mouse Y") return mouse_axes_.y;
    return 0;
}

void Input::press_key(Key k) {
    // A repeated press of a held key raises no second edge.
    if (!held_[idx(k)]) down_[idx(k)] = true;
    held_[idx(k)] = true;
}

void Input::release_key(Key k) {
    if (held_[idx(k)]) up_[idx(k)] = true;
    held_[idx(k)] = false;
}

void Input::set_pointer(Vec2 position, bool held) {
    // Both edge tests need the old pointer_held_, so it is overwritten last.
    if (held && !pointer_held_) pointer_pressed_ = true;
    if (!held && pointer_held_) pointer_released_ = true;
    pointer_position_ = position;
    pointer_held_ = held;
}

void Input::finger_down(int id, Vec2 position) {
    for (auto& t : touches_)
        if (t.finger_id == id) {
            if (t.phase == Touch::Phase::Ended) {  // lifted this frame and down again: a new touch
                t = Touch{id, position, {0, 0}, Touch::Phase::Began};
                return;
            }
            finger_move(id, position);  // a finger already down: taken as a move
            return;
        }
    Touch t;
    t.finger_id = id;
    t.position = position;
    t.phase = Touch::Phase::Began;
    touches_.push_back(t);
}

void Input::finger_move(int id, Vec2 position) {
    for (auto& t : touches_)
        if (t.finger_id == id && t.phase != Touch::Phase::Ended) {
            // Moves within one frame add up: x going 10, 14, 20 gives 4 + 6 = 10.
            t.delta_position += position - t.position;
            t.position = position;
            // A new finger keeps Began even if it moves at once, so readers still see it start.
            if (t.phase != Touch::Phase::Began) t.phase = Touch::Phase::Moved;
        }
}

void Input::finger_up(int id, Vec2 position) {
    for (auto& t : touches_)
        if (t.finger_id == id) {
            t.delta_position += position - t.position;
            t.position = position;
            t.phase = Touch::Phase::Ended;
        }
}

void Input::end_frame() {
    down_.fill(false);
    up_.fill(false);
    pointer_pressed_ = pointer_released_ = false;
    mouse_axes_ = {0, 0};
    // Fingers fed one by one carry on: an ended one leaves, the others hold still until moved.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    for (auto& t : touches_) {
        t.delta_position = {0, 0};
        t.phase = Touch::Phase::Stationary;
    }
}

}  // namespace fb
