// What the player's devices did this frame: pointer axes, touches, the pointer button and
// keys. Filled by the window layer (or the automation console) before each frame; read by
// game code through Engine::input().
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace fb {

enum class Key {
    R, LeftShift, Back, Space, Enter, Left, Right, Up, Down, F11, F12,
    W, A, S, D,  // driving keys beside the arrows
    C,           // switches the driving camera
    Count
};

/// A gamepad's analogue controls: sticks in [-1, 1] (up and right positive), triggers in [0, 1].
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

struct Touch {
    int finger_id = 0;
    Vec2 position{0, 0};        ///< screen pixels, origin bottom-left
    Vec2 delta_position{0, 0};  ///< movement since the last frame, pixels
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
  public:
    /// "Mouse X" / "Mouse Y": pointer movement this frame (in the units of a desktop mouse axis:
    /// pixels × 0.1). Any other name reads 0.
    float axis(std::string_view name) const;
    bool key(Key k) const { return held_[idx(k)]; }
    bool key_down(Key k) const { return down_[idx(k)]; }
    bool key_up(Key k) const { return up_[idx(k)]; }
    /// The primary pointer button (or a finger on a touch screen) is held.
    bool pointer_held() const { return pointer_held_; }
    bool pointer_pressed_this_frame() const { return pointer_pressed_; }
    bool pointer_released_this_frame() const { return pointer_released_; }
    Vec2 pointer_position() const { return pointer_position_; }
    const std::vector<Touch>& touches() const { return touches_; }
    std::size_t touch_count() const { return touches_.size(); }
    /// The first connected gamepad's axis, after its dead zone (0 without a gamepad).
    float pad_axis(PadAxis a) const { return pad_axes_[static_cast<std::size_t>(a)]; }

    // Feeding, by the window layer or the console. Key and pointer edges last one frame.
    void press_key(Key k);
    void release_key(Key k);
    void set_pointer(Vec2 position, bool held);
    void add_mouse_motion(Vec2 axis_delta) { mouse_axes_ += axis_delta; }
    void set_touches(std::vector<Touch> t) { touches_ = std::move(t); }
    void set_pad_axis(PadAxis a, float v) { pad_axes_[static_cast<std::size_t>(a)] = v; }
    /// One finger of a touch screen, by id (the console's `touch`): it begins, moves or lifts.
    /// A finger that began shows Began for one frame, then Moved or Stationary; a lifted one
    /// shows Ended for one frame and then leaves the list.
    void finger_down(int id, Vec2 position);
    void finger_move(int id, Vec2 position);
    void finger_up(int id, Vec2 position);
    /// Called by the engine after each frame: clears the one-frame edges and motion.
    void end_frame();

  private:
    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    bool pointer_held_ = false, pointer_pressed_ = false, pointer_released_ = false;
    Vec2 pointer_position_{0, 0};
    Vec2 mouse_axes_{0, 0};
    std::vector<Touch> touches_;
    std::array<float, static_cast<std::size_t>(PadAxis::Count)> pad_axes_{};
};

}  // namespace fb
