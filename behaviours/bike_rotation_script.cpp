/*
 * Orbits an object around its target by turning input into velocity, velocity into two angles, and
 * the angles into a pose. update() handles the keys and adds the auto-rotation push; late_update()
 * adds drags, moves the angles, places the object and then damps the velocity. Both feed
 * velocityX, so a drag and the auto-rotation add up. start() has to come first, as it takes the
 * angles from the current pose.
 */
#include "behaviours/bike_rotation_script.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/errors.h"
#include "platform/physics/rigidbody.h"

namespace fb {

void BikeRotationScript::describe(ClassBuilder<BikeRotationScript>& c) {
    c.field("target", &BikeRotationScript::target);
    c.field("autoRotateOn", &BikeRotationScript::autoRotateOn);
    c.field("autoRotateReverse", &BikeRotationScript::autoRotateReverse);
    c.field("autoRotateSpeed", &BikeRotationScript::autoRotateSpeed);
    c.field("autoRotateSpeedFast", &BikeRotationScript::autoRotateSpeedFast);
    c.field("dtextance", &BikeRotationScript::dtextance);
    c.field("xSpeed", &BikeRotationScript::xSpeed);
    c.field("ySpeed", &BikeRotationScript::ySpeed);
    c.field("yMinLimit", &BikeRotationScript::yMinLimit);
    c.field("yMaxLimit", &BikeRotationScript::yMaxLimit);
    c.field("smoothTime", &BikeRotationScript::smoothTime);
    c.field("isLevelSelection", &BikeRotationScript::isLevelSelection);
    c.op("PressDown", &BikeRotationScript::PressDown);
    c.op("PressUp", &BikeRotationScript::PressUp);
}

// One wrap, then the clamp: with limits -20 and 80, 370 becomes 10 and stays, while 200 is not
// wrapped and is cut to 80. std::clamp requires min <= max.
float BikeRotationScript::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

void BikeRotationScript::PressDown() {
    camPress = true;
    faster = true;
}

void BikeRotationScript::PressUp() {
    camPress = false;
    faster = false;
}

void BikeRotationScript::start() {
    guarded([&] {
        autoRotateValue = 1;
        rkeyActive = autoRotateOn;
        const Vec3 euler = transform().euler_angles();
        rotationYAxis = euler.y;
        rotationXAxis = euler.x;
        originalAutoRotateSpeed = autoRotateSpeed;
        // A camera with a body must not be tipped over by what it touches.
        if (auto* body = game_object().get_component<physics::Rigidbody>())
            body->set_freeze_rotation(true);
    });
}

void BikeRotationScript::update() {
    guarded([&] {
        const Input& in = engine().input();
        // late_update() removes a share of the velocity each frame, so this push levels off: at a
        // steady frame rate it nears autoRotateSpeed / smoothTime, or 1 / 2 = 0.5 degrees per
        // frame with the defaults.
        if (autoRotateOn) velocityX += autoRotateSpeed * autoRotateValue * engine().delta_time();
        if (in.key_up(Key::R)) {
            autoRotateOn = rkeyActive = !autoRotateOn;
        }
        if (camPress && !faster) {
            faster = true;
            autoRotateOn = true;
            autoRotateSpeed = autoRotateSpeedFast;
        }
        if (in.key_up(Key::LeftShift) && faster) {
            faster = false;
            autoRotateSpeed = originalAutoRotateSpeed;
            // rkeyActive holds the choice made by the scene or the R key, so auto-rotation
            // outlasts the release of Shift only if that choice was on.
            if (!rkeyActive) autoRotateOn = false;
        }
        autoRotateValue = autoRotateReverse ? -1.0f : 1.0f;
    });
}

void BikeRotationScript::late_update() {
    guarded([&] {
        GameObject* orbited = target.get();
        if (!orbited) return;
        const Input& in = engine().input();
        float dx = in.axis("Mouse X");
        float dy = in.axis("Mouse Y");
        if (in.touch_count() > 0) {
            dx = in.touches().front().delta_position.x * -0.25f;
            dy = in.touches().front().delta_position.y * -0.25f;
        } else {
            dx = -dx;
            dy = -dy;
        }
        if (in.pointer_held()) {
            velocityX += dx * xSpeed * 0.05f;
            velocityY += dy * ySpeed * 0.02f;
        }
        rotationYAxis += velocityX;
        rotationXAxis -= velocityY;
        rotationXAxis = ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);

        const Transform& t = orbited->transform();
        const float target_yaw = t.euler_angles().y;
        // In level selection the first two angles are fixed and the accumulated yaw goes into the
        // third, so the clamped pitch has no effect there.
        const Vec3 euler = isLevelSelection ? Vec3(-94, -90, rotationYAxis + target_yaw)
                                            : Vec3(rotationXAxis, rotationYAxis + target_yaw, 0);
        const Quat rotation = quat_from_euler(euler);
        transform().set_rotation(rotation);
        transform().set_position(rotation * Vec3(0, 0, -dtextance) + t.position());

        // With a 0.02 s frame and smoothTime 2, f is 0.04 and 96% of the velocity is kept. The cap
        // at 1 stops a long frame from overshooting zero and reversing the spin.
        const float f = std::min(engine().delta_time() * smoothTime, 1.0f);
        velocityX += (0 - velocityX) * f;
        velocityY += (0 - velocityY) * f;
    });
}

}  // namespace fb
