/*
 * Turns SDL events and gamepad state into the engine's keys, pointer, axes and touches. handle
 * takes events one at a time: keys and clicks go straight to the engine's input and the router,
 * while finger changes are only noted. finish_events then runs once after a frame's events, polls
 * the pads and publishes the touch list with one phase and one movement per touch. The mouse
 * button and the pad's A button share a single pointer, kept in pointer_ and held_. Positions are
 * in drawable pixels in the layout's orientation, so set_sizes has to be called before events are
 * converted.
 */
#include "platform/window/input_devices.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "platform/core/engine.h"

namespace fb::window {

namespace {

constexpr float kAxisPerPixel = 0.1f;      // a desktop mouse axis: pixels × 0.1
constexpr float kStickPointerSpeed = 900;  // layout pixels per second at full tilt
constexpr float kStickAxisSpeed = 40;      // "Mouse X/Y" units per second at full tilt
// Sticks use the whole dead zone, triggers half of it.
constexpr float kDeadZone = 0.2f;

// Returns false and leaves out unwritten for a key the game does not use. Letters are matched by
// keycode, so they follow the keyboard layout rather than the physical position. The system back
// button is matched by scancode first and shares Key::Back with Escape.
bool key_of(SDL_Keycode code, SDL_Scancode scan, Key& out) {
    if (scan == SDL_SCANCODE_AC_BACK) return out = Key::Back, true;
    switch (code) {
        case SDLK_ESCAPE:
            out = Key::Back;
            return true;
        case SDLK_r:
            out = Key::R;
            return true;
        case SDLK_LSHIFT:
            out = Key::LeftShift;
            return true;
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = Key::Enter;
            return true;
        case SDLK_LEFT:
            out = Key::Left;
            return true;
        case SDLK_RIGHT:
            out = Key::Right;
            return true;
        case SDLK_UP:
            out = Key::Up;
            return true;
        case SDLK_DOWN:
            out = Key::Down;
            return true;
        case SDLK_F11:
            out = Key::F11;
            return true;
        case SDLK_F12:
            out = Key::F12;
            return true;
        case SDLK_w:
            out = Key::W;
            return true;
        case SDLK_a:
            out = Key::A;
            return true;
        case SDLK_s:
            out = Key::S;
            return true;
        case SDLK_d:
            out = Key::D;
            return true;
        case SDLK_c:
            out = Key::C;
            return true;
        default:
            return false;
    }
}

// Button A is absent because handle turns it into a pointer press before asking here.
bool pad_key_of(Uint8 button, Key& out) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_B:
            out = Key::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = Key::Enter;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = Key::Left;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = Key::Right;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = Key::Up;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = Key::Down;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = Key::C;
            return true;
        default:
            return false;
    }
}

// Readings under 0.1 count as released; above that the value passes through unscaled, so half
// travel gives about 0.5.
float trigger(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    const float v = SDL_GameControllerGetAxis(pad, axis) / 32767.0f;
    return v < kDeadZone * 0.5f ? 0 : std::clamp(v, 0.0f, 1.0f);
}

// What lies beyond the dead zone is stretched back to the full range, so control starts from 0 at
// its edge instead of jumping to 0.2. A reading of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The clamp
// also covers SDL's lowest value, -32768, which lands just under -1.
float stick(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    const float v = SDL_GameControllerGetAxis(pad, axis) / 32767.0f;
    if (std::abs(v) < kDeadZone) return 0;
    return std::clamp((v - std::copysign(kDeadZone, v)) / (1 - kDeadZone), -1.0f, 1.0f);
}

}  // namespace

// Gives the id of a finger that is still down, or else the lowest unused one: with 1 and 3 taken,
// a new finger gets 2. Nothing is reserved, so the caller has to add the finger itself. An ended
// finger keeps its id taken until finish_events removes it, even if the same SDL finger lands
// again before that.
int InputDevices::finger_id(std::int64_t sdl_finger) const {
    for (const auto& f : fingers_)
        if (f.sdl_id == sdl_finger && !f.ended) return f.id;
    // Small ids, reused once a finger is gone; SDL's own ids are large and device-made.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; }))
        ++id;
    return id;
}

InputDevices::InputDevices(Engine& engine) : engine_(engine), router_(engine) {
    // A failure here is only logged; mouse, keyboard and touch do not depend on it.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine_.log().warning(std::string("gamepads unavailable: ") + SDL_GetError());
}

InputDevices::~InputDevices() {
    // The pads are closed while their subsystem is still running.
    for (auto* pad : pads_) SDL_GameControllerClose(pad);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void InputDevices::set_sizes(Vec2 window, Vec2 drawable) {
    window_ = window;
    drawable_ = drawable;
    router_.set_screen_size(drawable);
}

// SDL reports the mouse in window units, which differ from pixels on a high-density display: with
// a 1280 wide window and a 2560 wide drawable, x = 100 becomes 200. Before the sizes are known the
// ratio is 1, which avoids a division by zero.
Vec2 InputDevices::to_layout(float x, float y) const {
    const Vec2 ratio = window_.x > 0 && window_.y > 0 ? drawable_ / window_ : Vec2(1);
    return ui::from_top_left({x * ratio.x, y * ratio.y}, drawable_);
}

void InputDevices::pointer_down(Vec2 at) {
    pointer_ = at;
    // The mouse button and the pad's A button both arrive here. While one holds the pointer a
    // second press is ignored, and the first release of either ends the hold.
    if (held_) return;
    held_ = true;
    touch_began_ = true;
    // Movement is measured from the press point, not from where the previous touch ended.
    touch_last_ = at;
    engine_.input().set_pointer(at, true);
    router_.pointer_down(at);
}

void InputDevices::pointer_up(Vec2 at) {
    pointer_ = at;
    if (!held_) return;
    held_ = false;
    touch_ended_ = true;
    engine_.input().set_pointer(at, false);
    router_.pointer_up(at);
}

// Requests are only ever raised here, so clearing them once served is up to the caller.
void InputDevices::handle(const SDL_Event& e, WindowRequests& requests) {
    Input& input = engine_.input();
    switch (e.type) {
        case SDL_QUIT:
            requests.quit = true;
            break;
        case SDL_MOUSEMOTION:
            pointer_ = to_layout(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // SDL's y grows downwards and the axis grows upwards, hence the minus: moving 20
            // pixels up gives +2.
            input.add_mouse_motion({e.motion.xrel * kAxisPerPixel, -e.motion.yrel * kAxisPerPixel});
            input.set_pointer(pointer_, held_);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Each finger is its own touch (ids from 1; 0 is the mouse), so one finger can hold
            // a pedal while another turns the wheel.
            const Vec2 at = ui::from_top_left({e.tfinger.x * drawable_.x, e.tfinger.y * drawable_.y},
                                              drawable_);
            const int id = finger_id(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) fingers_.push_back({e.tfinger.fingerId, id, at, at});
            // A motion or release of an unknown finger got an unused id above, so it matches
            // nothing and is dropped.
            for (auto& f : fingers_)
                if (f.id == id) {
                    f.position = at;
                    // Marked rather than erased, because finish_events still has to report this
                    // finger.
                    if (e.type == SDL_FINGERUP) f.ended = true;
                }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // SDL also sends a finger as a mouse press. Passing it to the router alone leaves
            // held_ unset, so the finger is not reported a second time as touch 0.
            if (e.button.which == SDL_TOUCH_MOUSEID) {  // a finger: the router still hears it
                router_.pointer_down(
                    to_layout(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            }
            if (e.button.button == SDL_BUTTON_LEFT)
                pointer_down(
                    to_layout(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) {
                router_.pointer_up(
                    to_layout(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            }
            if (e.button.button == SDL_BUTTON_LEFT)
                pointer_up(
                    to_layout(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so holding a key counts as one press.
            if (e.key.repeat) break;
            Key k;
            if (!key_of(e.key.keysym.sym, e.key.keysym.scancode, k)) break;
            if (e.type == SDL_KEYDOWN) {
                input.press_key(k);
                if (k == Key::F11) requests.toggle_fullscreen = true;
                if (k == Key::F12) requests.screenshot = true;
            } else {
                input.release_key(k);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // On connection SDL passes a device index, on removal an instance id, which is why
            // removal searches the open pads by their joystick's id.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                pads_.push_back(pad);
                engine_.log().debug(
                    std::string("gamepad connected: ") +
                    (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = pads_.begin(); it != pads_.end(); ++it)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    pads_.erase(it);
                    break;
                }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // A clicks wherever the pointer last was, whether the mouse or a stick moved it there.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
                down ? pointer_down(pointer_) : pointer_up(pointer_);
                break;
            }
            Key k;
            if (pad_key_of(e.cbutton.button, k)) down ? input.press_key(k) : input.release_key(k);
            break;
        }
        default:
            break;
    }
}

// Call it once per frame after the frame's events: touch phases and movements cover the time since
// the previous call, and a second call would report the same touches as already at rest.
void InputDevices::finish_events(double real_seconds, SDL_Window* window) {
    Input& input = engine_.input();
    const float dt = static_cast<float>(real_seconds);
    // Zeroed first, so that an axis does not stay at its last value once the pad is unplugged.
    for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a)
        input.set_pad_axis(static_cast<PadAxis>(a), 0);
    if (!pads_.empty()) {  // the first pad drives: sticks and triggers as analogue controls
        SDL_GameController* pad = pads_.front();
        input.set_pad_axis(PadAxis::LeftX, stick(pad, SDL_CONTROLLER_AXIS_LEFTX));
        input.set_pad_axis(PadAxis::LeftY, -stick(pad, SDL_CONTROLLER_AXIS_LEFTY));
        input.set_pad_axis(PadAxis::RightX, stick(pad, SDL_CONTROLLER_AXIS_RIGHTX));
        input.set_pad_axis(PadAxis::RightY, -stick(pad, SDL_CONTROLLER_AXIS_RIGHTY));
        input.set_pad_axis(PadAxis::TriggerLeft, trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        input.set_pad_axis(PadAxis::TriggerRight, trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    }
    // Unlike the axes above, the pointer and the look motion listen to every connected pad.
    for (SDL_GameController* pad : pads_) {
        const Vec2 move{stick(pad, SDL_CONTROLLER_AXIS_LEFTX),
                        -stick(pad, SDL_CONTROLLER_AXIS_LEFTY)};
        if (move != Vec2(0)) {
            // Scaling by dt keeps the speed independent of the frame rate: full tilt moves 15
            // pixels in a sixtieth of a second. The clamp keeps the pointer inside the drawable.
            pointer_ =
                glm::clamp(pointer_ + move * kStickPointerSpeed * dt, Vec2(0), drawable_ - 1.0f);
            input.set_pointer(pointer_, held_);
            if (window && drawable_.x > 0 && drawable_.y > 0) {
                // Show the pad's pointer as the system cursor.
                const Vec2 w = Vec2(pointer_.x, drawable_.y - pointer_.y) * window_ / drawable_;
                SDL_WarpMouseInWindow(window, static_cast<int>(w.x), static_cast<int>(w.y));
            }
        }
        const Vec2 look{stick(pad, SDL_CONTROLLER_AXIS_RIGHTX),
                        -stick(pad, SDL_CONTROLLER_AXIS_RIGHTY)};
        if (look != Vec2(0)) input.add_mouse_motion(look * kStickAxisSpeed * dt);
    }
    // The mouse held down is also the screen's one finger, as on the phone.
    std::vector<Touch> touches;
    // held_ is already false in the frame of the release, so touch_ended_ is what lets the end be
    // reported.
    if (held_ || touch_ended_) {
        Touch t;
        t.finger_id = 0;
        t.position = pointer_;
        t.delta_position = pointer_ - touch_last_;
        // The order matters: a new touch says Began even if the pointer has moved since the press.
        t.phase = touch_began_                  ? Touch::Phase::Began
                  : !held_                      ? Touch::Phase::Ended
                  : t.delta_position != Vec2(0) ? Touch::Phase::Moved
                                                : Touch::Phase::Stationary;
        touches.push_back(t);
        touch_last_ = pointer_;
    }
    for (auto& f : fingers_) {
        Touch t;
        t.finger_id = f.id;
        t.position = f.position;
        t.delta_position = f.position - f.last;
        t.phase = f.began                     ? Touch::Phase::Began
                  : f.ended                   ? Touch::Phase::Ended
                  : t.delta_position != Vec2(0) ? Touch::Phase::Moved
                                                : Touch::Phase::Stationary;
        touches.push_back(t);
        // Updated after the movement is taken, so the next frame's covers that frame alone.
        f.last = f.position;
        f.began = false;
    }
    // Ended fingers go only after their touch was built above; from then on finger_id can hand out
    // their ids again.
    std::erase_if(fingers_, [](const Finger& f) { return f.ended; });
    // Fingers put down by the console or an autopilot stay beside the devices' own: every touch
    // the devices did not give, now or last frame, is kept as it is.
    std::vector<int> given;
    for (const Touch& t : touches) given.push_back(t.finger_id);
    const auto gave = [](const std::vector<int>& ids, int id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    // If the devices gave 0 and 1 last frame and only 0 now, touch 1 is still in the input's list
    // but is left out because emitted_ holds it. A console touch with id 7 is in neither list and
    // stays. Without the check on emitted_, a lifted finger would be taken for a foreign touch and
    // never go away.
    for (const Touch& t : input.touches())
        if (!gave(given, t.finger_id) && !gave(emitted_, t.finger_id)) touches.push_back(t);
    emitted_ = std::move(given);
    input.set_touches(std::move(touches));
    // Both marks last one frame, so they are cleared only once the touches are published.
    touch_began_ = touch_ended_ = false;
}

}  // namespace fb::window
