/*
 * Turns fingers, held Buttons and device tilt into driving input. Each control's update reads its
 * source and keeps the result in members; contribute later copies that result into the shared
 * DrivingInput, so it reports the state of the latest update. Steering is written only by the
 * controls that belong to the current mobile input mode, while pedals and handbrake count in every
 * mode. The gear lever contributes nothing here: it shifts the buses itself when its position
 * changes. InputModeSets shows the group of objects that matches the mode.
 */
#include "platform/vehicle/controls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/ui/layout.h"
#include "platform/vehicle/vehicle_controller.h"

namespace fb::vehicle {

namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

// Degrees in (-180, 180].
float wrap_degrees(float a) {
    // fmod keeps the sign and leaves less than one full turn, so a single correction is enough:
    // 350 becomes -10, -190 becomes 170, and -180 becomes 180.
    a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

// The mouse (through the pointer router) and the console's `down` hold a Button on the object.
bool button_held(const GameObject& o) {
    const auto* b = ui::first_enabled<ui::Button>(o);
    return b && b->pressed();
}

}  // namespace

// --- DriveButton ---------------------------------------------------------------------------------

void DriveButton::update() {
    held_ = finger_on() || button_held(game_object());
}

void DriveButton::on_disable() {
    // Without this a press cut short by disabling would stay in held_ and still be there for
    // contribute.
    held_ = false;
    DriveControl::on_disable();
}

void DriveButton::contribute(DrivingInput& in, MobileInputMode mode) const {
    // A button that is not held writes nothing, so it cannot wipe out what another control has
    // already contributed.
    if (!held_) return;
    switch (action) {
        case DriveAction::Accelerate:
            in.throttle = 1;
            break;
        case DriveAction::Brake:
            in.brake = 1;
            break;
        case DriveAction::Left:
            // In the other modes the wheel or the tilt owns steer. These are assignments, not
            // sums: with Left and Right both held, the one that contributes last wins.
            if (mode == MobileInputMode::TouchScreen) in.steer = -1;
            break;
        case DriveAction::Right:
            if (mode == MobileInputMode::TouchScreen) in.steer = 1;
            break;
        case DriveAction::Handbrake:
            in.handbrake = true;
            break;
    }
}

void DriveButton::describe(ClassBuilder<DriveButton>& c) {
    c.field("action", &DriveButton::action);
}

void Pedal::describe(ClassBuilder<Pedal>& c) {
    c.field("action", static_cast<DriveAction Pedal::*>(&Pedal::action));
}

// --- SteeringWheel -------------------------------------------------------------------------------

void SteeringWheel::update() {
    const auto rect = screen_rect();
    if (finger_ < 0) {
        finger_ = finger_beginning_here();
        if (finger_ >= 0 && rect) {
            Vec2 at;
            finger_position(finger_, at);
            const Vec2 d = at - rect->center();
            // With x passed first, atan2 gives a bearing clockwise from straight up: 0 at the top,
            // 90 at the right. Recording it at the grab, and starting turned_ from the current
            // angle, keeps the wheel from jumping to the finger.
            finger_angle_ = std::atan2(d.x, d.y) * kDegrees;
            turned_ = angle_;
        }
    }
    if (finger_ >= 0) {
        Vec2 at;
        if (!finger_position(finger_, at) || !rect) {
            finger_ = -1;
        } else {
            const Vec2 d = at - rect->center();
            if (glm::length(d) > 1.0f) {  // at the very centre the bearing means nothing
                const float bearing = std::atan2(d.x, d.y) * kDegrees;
                // Adding wrapped differences lets the turn pass the half circle: moving from 170
                // to -170 differs by -340, which wraps to +20.
                turned_ += wrap_degrees(bearing - finger_angle_);
                finger_angle_ = bearing;
            }
            // turned_ may run 90 degrees past the maximum, which is how the turned-right and
            // turned-left tests below can succeed. The stop limits how far the finger must come
            // back before the wheel moves again.
            const float stop = maximumSteeringAngle + 90;
            turned_ = std::clamp(turned_, -stop, stop);
        }
    }
    button_held_ = button_held(game_object());
    // At least 1, so the clamp range stays valid; contribute divides by the same value.
    const float max = std::max(maximumSteeringAngle, 1.0f);
    if (held()) {
        angle_ = std::clamp(turned_, -max, max);
    } else {
        // Let go: it springs back to the middle.
        const float back = returnSpeed * engine().delta_time();
        // Stops at zero instead of overshooting: from 10 degrees with a step of 15 it lands on 0.
        angle_ = angle_ > 0 ? std::max(0.0f, angle_ - back) : std::min(0.0f, angle_ + back);
        turned_ = angle_;
    }
    if (ui::RectTransform* k = knob.get()) {
        const float a = angle_ / kDegrees;
        k->anchoredPosition = Vec2(std::sin(a), std::cos(a)) * knobRadius;
    }
    // The actions below run on every update while their condition lasts, not once per change, so
    // they must bear repetition.
    if (mobile_input_mode() != MobileInputMode::SteeringWheel) return;
    if (!held())
        onReleased.run();
    else if (turned_ > max)
        onTurnedRight.run();
    else if (turned_ < -max)
        onTurnedLeft.run();
}

void SteeringWheel::on_disable() {
    finger_ = -1;
    button_held_ = false;
    DriveControl::on_disable();
}

void SteeringWheel::contribute(DrivingInput& in, MobileInputMode mode) const {
    if (mode != MobileInputMode::SteeringWheel) return;
    // Gives -1 to 1: 45 degrees of a maximum of 90 steers 0.5.
    in.steer = angle_ / std::max(maximumSteeringAngle, 1.0f);
}

void SteeringWheel::describe(ClassBuilder<SteeringWheel>& c) {
    c.field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle);
    c.field("returnSpeed", &SteeringWheel::returnSpeed);
    c.field("knob", &SteeringWheel::knob);
    c.field("knobRadius", &SteeringWheel::knobRadius);
    c.field("onReleased", &SteeringWheel::onReleased);
    c.field("onTurnedRight", &SteeringWheel::onTurnedRight);
    c.field("onTurnedLeft", &SteeringWheel::onTurnedLeft);
}

// --- TiltSteering --------------------------------------------------------------------------------

float TiltSteering::device_tilt_degrees() const {
    const Vec3 g = engine().device().acceleration;
    // Combining y and z makes the result depend on sideways lean alone, between -90 and 90
    // degrees, however far the device is pitched forward or back.
    const float across = std::sqrt(g.y * g.y + g.z * g.z);
    if (!std::isfinite(g.x) || !std::isfinite(across)) return 0;
    return std::atan2(g.x, across) * kDegrees;
}

void TiltSteering::Calibrate() {
    // The present tilt becomes the zero that update measures from.
    level_ = device_tilt_degrees();
}

void TiltSteering::update() {
    const Input& in = engine().input();
    if (mobile_input_mode() == MobileInputMode::Gyro) {
        // Without a phone: a gamepad's stick or the mouse's sideways motion tilts the device.
        float tilt = device_tilt_degrees();
        const float pad = in.pad_axis(PadAxis::LeftX);
        if (pad != 0)
            tilt = pad * (fullTiltAngle + 5);
        else if (!in.pointer_held() && in.axis("Mouse X") != 0)
            tilt = std::clamp(tilt + in.axis("Mouse X") * 0.5f, -60.0f, 60.0f);
        // The substitute tilt is written back as an acceleration that device_tilt_degrees reads as
        // the same angle, so the steering below has a single source. Mouse motion builds on the
        // previous reading.
        if (tilt != device_tilt_degrees()) {
            const float a = tilt / kDegrees;
            engine().device().acceleration = Vec3(std::sin(a), 0, -std::cos(a));
        }
    }
    const float off = wrap_degrees(device_tilt_degrees() - level_);
    const float zone = std::max(neutralZone, 0.0f);
    // Steering starts from 0 at the edge of the neutral zone rather than jumping. With a zone of 5
    // and full tilt at 25, a lean of 15 gives (15 - 5) / 20 = 0.5. The minimum of 1 avoids
    // dividing by zero.
    const float span = std::max(fullTiltAngle - zone, 1.0f);
    const float beyond = std::max(std::abs(off) - zone, 0.0f);
    steer_ = std::copysign(std::min(beyond / span, 1.0f), off);
    // copysign would leave a negative zero for a slight lean to the negative side.
    if (beyond == 0) steer_ = 0;
    if (ui::RectTransform* i = indicator.get()) i->anchoredPosition = {steer_ * indicatorTravel, 0};
}

void TiltSteering::contribute(DrivingInput& in, MobileInputMode mode) const {
    if (mode == MobileInputMode::Gyro) in.steer = steer_;
}

void TiltSteering::describe(ClassBuilder<TiltSteering>& c) {
    c.field("neutralZone", &TiltSteering::neutralZone);
    c.field("fullTiltAngle", &TiltSteering::fullTiltAngle);
    c.field("indicator", &TiltSteering::indicator);
    c.field("indicatorTravel", &TiltSteering::indicatorTravel);
    c.op("Calibrate", &TiltSteering::Calibrate);
}

// --- GearLever -----------------------------------------------------------------------------------

int GearLever::position_of(float v) {
    if (!std::isfinite(v)) return 0;
    // Only exactly 0 is position 0; anything up to 0.5 is 1, and above that is 2. So 0.01 gives 1
    // and 0.6 gives 2.
    return std::clamp(static_cast<int>(std::ceil(std::clamp(v, 0.0f, 1.0f) * 2)), 0, 2);
}

void GearLever::start() {
    // Adopts the initial position without shifting the buses or running any action.
    position_ = position_of(value);
    place_handle();
}

void GearLever::SetValue(float v) {
    value = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    place_handle();
    const int now = position_of(value);
    // The handle follows every value, but shifting happens only on a change of position. The
    // middle position shifts nothing, so the buses keep their last direction.
    if (now == position_) return;
    position_ = now;
    if (now == 2) {
        shift_buses(engine(), Direction::Reverse);
        onReverse.run();
    } else if (now == 0) {
        shift_buses(engine(), Direction::Forward);
        onForward.run();
    }
}

void GearLever::update() {
    const auto rect = screen_rect();
    if (finger_ < 0) finger_ = finger_beginning_here();
    if (finger_ < 0) return;
    Vec2 at;
    if (!finger_position(finger_, at) || !rect) {
        finger_ = -1;
        return;
    }
    const float top = rect->y + rect->height;
    // The top of the rectangle is 0 and the bottom is 1: with y 100 and height 200, a finger at
    // 150 gives (300 - 150) / 200 = 0.75, which is reverse. SetValue clamps a finger that slides
    // outside.
    SetValue(rect->height > 0 ? (top - at.y) / rect->height : 0.0f);
}

void GearLever::on_disable() {
    finger_ = -1;
    DriveControl::on_disable();
}

void GearLever::place_handle() {
    // Value 0 puts the handle half the travel above its anchor, value 1 half below.
    if (ui::RectTransform* h = handle.get())
        h->anchoredPosition = {0, travel * 0.5f - value * travel};
}

void GearLever::describe(ClassBuilder<GearLever>& c) {
    c.field("value", &GearLever::value);
    c.field("handle", &GearLever::handle);
    c.field("travel", &GearLever::travel);
    c.field("onReverse", &GearLever::onReverse);
    c.field("onForward", &GearLever::onForward);
    c.op("SetValue", &GearLever::SetValue);
}

// --- InputModeSets -------------------------------------------------------------------------------

void InputModeSets::update() {
    const int mode = static_cast<int>(mobile_input_mode());
    // Acting only on a change leaves the sets alone between mode switches. The numbers below
    // depend on the declaration order of MobileInputMode.
    if (mode == shown_) return;
    shown_ = mode;
    if (GameObject* o = touchSet.get()) o->set_active(mode == 0);
    if (GameObject* o = wheelSet.get()) o->set_active(mode == 1);
    if (GameObject* o = tiltSet.get()) o->set_active(mode == 2);
}

void InputModeSets::describe(ClassBuilder<InputModeSets>& c) {
    c.field("touchSet", &InputModeSets::touchSet);
    c.field("wheelSet", &InputModeSets::wheelSet);
    c.field("tiltSet", &InputModeSets::tiltSet);
}

}  // namespace fb::vehicle
