// The player's devices in the window: the mouse (as pointer, "Mouse X"/"Mouse Y" axes and a
// one-finger touch), the keyboard and gamepads (SDL game controllers). Presses reach widgets
// only through the UI pointer router, the same path the console uses. Owned by the game window.
//
// Fingers of a touch screen are touches of their own (ids from 1), beside the mouse's (id 0).
// Gamepad: its sticks and triggers are also published as analogue axes (Input::pad_axis);
// the left stick moves the pointer, A presses and releases it (a click where it is),
// B is the back key, Start is Enter, the d-pad gives the arrow keys and the right stick turns
// like the mouse ("Mouse X"/"Mouse Y").
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/pointer.h"

union SDL_Event;
struct SDL_Window;
typedef struct _SDL_GameController SDL_GameController;

namespace fb {
class Engine;
}

namespace fb::window {

/// What a window event asks of the window itself.
struct WindowRequests {
    bool quit = false;
    bool toggle_fullscreen = false;
    bool screenshot = false;
};

class InputDevices {
  public:
    explicit InputDevices(Engine& engine);
    ~InputDevices();

    /// Sizes of the window (event coordinates) and its drawable surface (layout pixels).
    void set_sizes(Vec2 window, Vec2 drawable);
    /// Feeds one SDL event to the engine's input and the widgets.
    void handle(const SDL_Event& event, WindowRequests& requests);
    /// After the frame's events: publishes the touch and the gamepad's pointer and sticks for a
    /// frame of `real_seconds`. `window` (may be null) is where the gamepad moves the cursor.
    void finish_events(double real_seconds, SDL_Window* window);
    ui::PointerRouter& router() { return router_; }

  private:
    Vec2 to_layout(float window_x, float window_y) const;
    void pointer_down(Vec2 at);
    void pointer_up(Vec2 at);
    /// The small id (from 1) of an SDL finger: its own while it is down, else the lowest free.
    int finger_id(std::int64_t sdl_finger) const;

    Engine& engine_;
    ui::PointerRouter router_;
    Vec2 window_{1280, 720}, drawable_{1280, 720};
    Vec2 pointer_{0, 0};  // layout pixels, origin bottom-left
    bool held_ = false;
    // The one-finger touch the mouse stands for.
    bool touch_began_ = false, touch_ended_ = false;
    Vec2 touch_last_{0, 0};
    std::vector<SDL_GameController*> pads_;
    // Fingers of a touch screen, published as touches with their own ids.
    struct Finger {
        std::int64_t sdl_id = 0;
        int id = 0;
        Vec2 position{0, 0}, last{0, 0};
        bool began = true, ended = false;
    };
    std::vector<Finger> fingers_;
    std::vector<int> emitted_;  // finger ids of the touches the devices gave last frame
};

}  // namespace fb::window
