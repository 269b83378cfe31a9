/*
 * Merges keyboard, gamepad and on-screen widgets into one DrivingInput. Widgets enter a
 * process-wide list when enabled and leave it when disabled; controls_input() hands one shared
 * value to those of its engine in turn, then clamps it. The touch helpers give deriving widgets
 * the fingers over their own rectangle.
 */
#include "platform/vehicle/driving_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/ui/layout.h"

namespace fb::vehicle {

namespace {

// Shared by every engine in the process, so readers must filter by engine; weak handles let a
// destroyed widget drop out.
std::vector<Weak<DriveControl>>& registry() {
    static std::vector<Weak<DriveControl>> controls;
    return controls;
}

// Infinity counts as 0 too, not as the nearer limit.
float clean(float v, float lo, float hi) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}

}  // namespace

void DrivingInput::combine(const DrivingInput& o) {
    throttle = std::max(throttle, o.throttle);
    brake = std::max(brake, o.brake);
    // On a tie the earlier source wins: keys at 1 and a stick at -1 steer at 1.
    if (std::abs(o.steer) > std::abs(steer)) steer = o.steer;
    handbrake = handbrake || o.handbrake;
}

void DrivingInput::clamp() {
    throttle = clean(throttle, 0, 1);
    brake = clean(brake, 0, 1);
    steer = clean(steer, -1, 1);
}

DrivingInput keyboard_and_pad_input(const Input& in) {
    DrivingInput k;
    k.throttle = in.key(Key::Up) || in.key(Key::W) ? 1.0f : 0.0f;
    k.brake = in.key(Key::Down) || in.key(Key::S) ? 1.0f : 0.0f;
    // Left and right together cancel to 0, which lets the stick steer.
    k.steer = static_cast<float>((in.key(Key::Right) || in.key(Key::D) ? 1 : 0) -
                                 (in.key(Key::Left) || in.key(Key::A) ? 1 : 0));
    k.handbrake = in.key(Key::Space);
    DrivingInput pad;
    pad.throttle = in.pad_axis(PadAxis::TriggerRight);
    pad.brake = in.pad_axis(PadAxis::TriggerLeft);
    pad.steer = in.pad_axis(PadAxis::LeftX);
    k.combine(pad);
    k.clamp();
    return k;
}

void DriveControl::on_enable() {
    auto& r = registry();
    // Dropping its own entry first keeps a control from being listed twice when it is enabled
    // again.
    std::erase_if(r, [this](const Weak<DriveControl>& w) { return !w || w.same(this); });
    r.emplace_back(this);
}

void DriveControl::on_disable() {
    std::erase_if(registry(), [this](const Weak<DriveControl>& w) { return !w || w.same(this); });
}

std::vector<DriveControl*> live_controls(const Engine& engine) {
    std::vector<DriveControl*> out;
    for (const auto& w : registry())
        if (DriveControl* c = w.get(); c && &c->engine() == &engine && c->is_active_and_enabled())
            out.push_back(c);
    return out;
}

DrivingInput controls_input(const Engine& engine) {
    DrivingInput in;
    const MobileInputMode mode = mobile_input_mode();
    for (DriveControl* c : live_controls(engine)) c->contribute(in, mode);
    in.clamp();
    return in;
}

std::optional<ui::Rect> DriveControl::screen_rect() const {
    // Only its own rectangle: laying out the whole screen every frame would cost more than the
    // bus itself in a city of thousands of objects.
    Engine& e = engine();
    return ui::rect_on_screen(game_object(), {static_cast<float>(e.device().screen_width),
                                              static_cast<float>(e.device().screen_height)});
}

int DriveControl::finger_beginning_here() const {
    // Checked first so that no rectangle is worked out in a frame without touches.
    if (engine().input().touches().empty()) return -1;
    const auto r = screen_rect();
    if (!r) return -1;
    for (const Touch& t : engine().input().touches())
        if (t.phase == Touch::Phase::Began && r->contains(t.position)) return t.finger_id;
    return -1;
}

// Counts a finger that slid here from elsewhere, unlike finger_beginning_here().
bool DriveControl::finger_on() const {
    if (engine().input().touches().empty()) return false;
    const auto r = screen_rect();
    if (!r) return false;
    for (const Touch& t : engine().input().touches())
        if (t.phase != Touch::Phase::Ended && r->contains(t.position)) return true;
    return false;
}

bool DriveControl::finger_position(int id, Vec2& out) const {
    for (const Touch& t : engine().input().touches())
        if (t.finger_id == id) {
            // Written even in the frame the finger lifts, when the result is false; an unknown id
            // leaves `out` alone.
            out = t.position;
            return t.phase != Touch::Phase::Ended;
        }
    return false;
}

}  // namespace fb::vehicle
