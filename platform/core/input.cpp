#include "platform/core/input.h"

namespace fb {

float Input::axis(std::string_view name) const {
    if (name == "Mouse X") return mouse_axes_.x;
    if (name == "Mouse Y") return mouse_axes_.y;
    return 0;
}

void Input::press_key(Key k) {
    if (!held_[idx(k)]) down_[idx(k)] = true;
    held_[idx(k)] = true;
}

void Input::release_key(Key k) {
    if (held_[idx(k)]) up_[idx(k)] = true;
    held_[idx(k)] = false;
}

void Input::set_pointer(Vec2 position, bool held) {
    if (held && !pointer_held_) pointer_pressed_ = true;
    if (!held && pointer_held_) pointer_released_ = true;
    pointer_position_ = position;
    pointer_held_ = held;
}

void Input::end_frame() {
    down_.fill(false);
    up_.fill(false);
    pointer_pressed_ = pointer_released_ = false;
    mouse_axes_ = {0, 0};
    for (auto& t : touches_) t.delta_position = {0, 0};
}

}  // namespace fb
