#include "platform/cameras/chase_camera.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace fb::cameras {

namespace {

/// A placed target that moved farther than this in one frame was put there, not driven.
constexpr float kJump = 25;

/// The share of the remaining gap closed in `dt` at `rate` per second (1 for a rigid follow).
float approach(float rate, float dt) {
    return rate > 0 ? 1 - std::exp(-rate * dt) : 1;
}

/// The shortest signed turn from a to b, in degrees.
float turn(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

Vec3 yaw_forward(float yaw_degrees) {
    const float r = glm::radians(yaw_degrees);
    return {std::sin(r), 0, std::cos(r)};
}

/// The rotation whose forward (+Z) points along `forward`, with +Y as near up as it can be.
Quat look_rotation(Vec3 forward) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    forward /= len;
    const Vec3 up = std::abs(forward.y) > 0.999f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    return glm::quatLookAtLH(forward, up);
}

}  // namespace

void ChaseCamera::SwitchCamera() {
    driverView = !driverView;
    placed_ = false;  // the new view starts in its place, not sliding there
}

void ChaseCamera::snap() {
    placed_ = false;
    place(0);
}

void ChaseCamera::on_enable() {
    placed_ = false;
}

void ChaseCamera::update() {
    if (engine().input().key_down(Key::C)) SwitchCamera();
}

void ChaseCamera::late_update() {
    place(engine().delta_time());
}

float ChaseCamera::target_yaw() const {
    const Vec3 f = target.get()->transform().rotation() * Vec3(0, 0, 1);
    if (f.x * f.x + f.z * f.z < 1e-8f) return yaw_;  // pointing straight up or down
    return glm::degrees(std::atan2(f.x, f.z));
}

Vec3 ChaseCamera::look_point() const {
    if (!target) return transform().position();
    return target.get()->transform().position() + Vec3(0, lookHeight, 0);
}

void ChaseCamera::place(float dt) {
    if (!target) {
        // Said once, not every frame: the scene gave the camera nothing to follow.
        if (!reported_missing_target_)
            engine().log().error("ChaseCamera on " + game_object().path() + ": no target");
        reported_missing_target_ = true;
        return;
    }
    GameObject& followed = *target.get();
    const Transform& t = followed.transform();
    if (driverView) {
        transform().set_position(Vec3(t.world_matrix() * glm::vec4(driverSeat, 1)));
        transform().set_rotation(t.rotation() * quat_from_euler({driverPitch, 0, 0}));
        placed_ = true;
        last_target_ = t.position();
        return;
    }
    const Vec3 at = t.position();
    if (placed_ && glm::length(at - last_target_) > kJump) placed_ = false;
    last_target_ = at;
    const float heading = target_yaw();
    if (!placed_)
        yaw_ = heading;
    else
        yaw_ += turn(yaw_, heading) * approach(smoothing, dt);
    const Vec3 wanted = at - yaw_forward(yaw_) * distance + Vec3(0, height, 0);
    if (!placed_)
        position_ = wanted;
    else
        position_ += (wanted - position_) * approach(positionSmoothing, dt);
    placed_ = true;

    // A building between the bus and the camera pulls the camera in front of it.
    const Vec3 look = look_point();
    Vec3 eye = position_;
    const float full = glm::length(eye - look);
    std::optional<float> hit;
    physics::PhysicsWorld* world = engine().find_service<physics::PhysicsWorld>();
    if (SightQuery q = sight_query()) {
        hit = q(engine(), look, eye, &followed);
    } else if (world && world->stats().static_shapes + world->stats().static_objects > 0) {
        // The scenery is solid in the physics world: its ray, past the bus and the triggers.
        physics::RayFilter filter;
        filter.ignore = &followed;
        if (const auto h = world->raycast(look, eye, filter)) hit = h->distance;
    } else {
        boxes_.refresh_if_due(engine(), obstacleMask, &followed, &game_object());
        hit = boxes_.first_hit(look, eye);
    }
    if (hit && *hit < full && full > 1e-4f) {
        const float d = std::max(*hit - clearance, std::min(minDistance, full));
        eye = look + (eye - look) * (d / full);
    }
    transform().set_position(eye);
    transform().set_rotation(look_rotation(look - eye));
}

void ChaseCamera::describe(ClassBuilder<ChaseCamera>& c) {
    c.field("target", &ChaseCamera::target);
    c.field("distance", &ChaseCamera::distance);
    c.field("height", &ChaseCamera::height);
    c.field("lookHeight", &ChaseCamera::lookHeight);
    c.field("smoothing", &ChaseCamera::smoothing);
    c.field("positionSmoothing", &ChaseCamera::positionSmoothing);
    c.field("minDistance", &ChaseCamera::minDistance);
    c.field("clearance", &ChaseCamera::clearance);
    c.field("obstacleMask", &ChaseCamera::obstacleMask);
    c.field("driverView", &ChaseCamera::driverView);
    c.field("driverSeat", &ChaseCamera::driverSeat);
    c.field("driverPitch", &ChaseCamera::driverPitch);
    c.op("SwitchCamera", &ChaseCamera::SwitchCamera);
}

}  // namespace fb::cameras
