/*
 * Turns the object by the pointer axes and then aligns it with the main camera, in that order
 * within one update.
 */
#include "behaviours/rotate_camera.h"

#include "platform/core/engine.h"
#include "platform/media/camera.h"

namespace fb {

void RotateCamera::describe(ClassBuilder<RotateCamera>& c) {
    c.field("MouseRotateSpeed", &RotateCamera::MouseRotateSpeed);
}

void RotateCamera::update() {
    const Input& in = engine().input();
    const float dt = engine().delta_time();
    const float a = in.axis("Mouse X") * MouseRotateSpeed * dt;
    const float b = in.axis("Mouse Y") * MouseRotateSpeed * dt;
    // An axis value of 0.5 at speed 80 in a 0.02 s frame gives 0.8 degrees.
    transform().rotate(Vec3(-b, a, 0), Transform::Space::Self);

    const media::Camera* main = media::Camera::main(engine());
    if (!main) {
        // Said once rather than every frame: the scene has no camera tagged "MainCamera".
        if (!reported_missing_camera_)
            engine().log().error("RotateCamera on " + game_object().path() +
                                 ": the scene has no main camera");
        reported_missing_camera_ = true;
        return;
    }
    // If this object is itself the main camera, the turn above is kept and only its roll is
    // dropped; otherwise the main camera's pitch and yaw replace that turn.
    const Vec3 euler = main->transform().euler_angles();
    transform().set_euler_angles(Vec3(euler.x, euler.y, 0));
}

}  // namespace fb
