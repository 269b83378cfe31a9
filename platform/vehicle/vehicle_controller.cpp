/*
 * Drives a bus from player input: a late update gathers the input, runs the gearbox logic and
 * drivetrain at the measured speed, passes engine force, brake and steering to a wheeled physics
 * body, then sets the engine sound and places the wheel objects. The wheeled body comes from
 * start(), which needs a Rigidbody and at least one wheel object with a known name; without it the
 * drivetrain still runs, at speed 0. Console and gear commands change stored state that the next
 * late update reads. Enabled buses sit in one process-wide list.
 */
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/engine.h"
#include "platform/media/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheeled_body.h"

namespace fb::vehicle {

namespace {

std::vector<Weak<VehicleController>>& registry() {
    static std::vector<Weak<VehicleController>> buses;
    return buses;
}

// Below this speed (m/s) the bus counts as standing still for the automatic reverse.
constexpr float kStandstill = 0.4f;
// How long the brake is held at a standstill before reverse is selected.
constexpr float kReverseHold = 0.3f;

// The wheel objects a bus may have, by name: front (steered), rear (driven), a third axle.
struct WheelName {
    const char* name;
    bool front, driven;
};
// The third axle is neither steered nor driven, but the handbrake still holds it, as that acts on
// wheels that are not front.
constexpr WheelName kWheelNames[] = {{"WheelFL", true, false},   {"WheelFR", true, false},
                                     {"WheelRL", false, true},   {"WheelRR", false, true},
                                     {"WheelRL2", false, false}, {"WheelRR2", false, false}};

constexpr float kRadians = std::numbers::pi_v<float> / 180;

// Depth first: a child's whole subtree is searched before its next sibling, and the first match
// wins. The root's own name is not tested.
GameObject* find_descendant(GameObject& root, std::string_view name) {
    for (std::size_t i = 0; i < root.transform().child_count(); ++i) {
        GameObject& c = root.transform().child(i).game_object();
        if (c.name() == name) return &c;
        if (GameObject* deeper = find_descendant(c, name)) return deeper;
    }
    return nullptr;
}

}  // namespace

// The wheeled body and the wheel objects drawn on it.
struct VehicleController::Body {
    Weak<physics::Rigidbody> chassis;
    std::unique_ptr<physics::WheeledBody> wheels;
    struct Wheel {
        std::size_t index = 0;
        Weak<GameObject> object;
        bool front = false, driven = false;
        Quat rest_rotation{1, 0, 0, 0};  // the object's own turn in the scene (a mirrored hub)
    };
    std::vector<Wheel> list;
    int driven = 0;
};

// Defaulted here, after Body's definition, since destroying what body_ owns needs the complete
// type.
VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

DrivetrainSettings VehicleController::settings() const {
    // The driveline efficiency has no field here and stays at its default of 0.85.
    DrivetrainSettings s;
    s.idle_rpm = minEngineRPM;
    s.max_rpm = maxEngineRPM;
    s.peak_torque_nm = maxEngineTorque;
    s.gear_ratios.assign(gearRatios.begin(), gearRatios.end());
    s.reverse_ratio = reverseGearRatio;
    s.final_drive = finalDriveRatio;
    s.wheel_radius_m = wheelRadius;
    s.top_speed_kmh = topSpeed;
    s.reverse_top_speed_kmh = reverseTopSpeed;
    return s;
}

void VehicleController::awake() {
    drivetrain_.set_settings(settings());
    drivetrain_.select(Direction::Forward);
}

void VehicleController::start() {
    // Taken again in case fields changed after awake(); the direction chosen since then is kept.
    drivetrain_.set_settings(settings());
    build_body();
}

void VehicleController::on_enable() {
    auto& r = registry();
    std::erase_if(r, [this](const Weak<VehicleController>& w) { return !w || w.same(this); });
    r.emplace_back(this);
}

void VehicleController::on_disable() {
    std::erase_if(registry(),
                  [this](const Weak<VehicleController>& w) { return !w || w.same(this); });
    // Otherwise the last level would stay on the source, as update_sound() is what writes it.
    if (engineSound) engineSound->volume = 0;
}

void VehicleController::on_destroy() {
    body_.reset();
}

void VehicleController::build_body() {
    // The new body is built in a local and stored only at the end, so a body_ that is set has at
    // least one wheel and a failed build leaves it empty.
    body_.reset();
    auto* chassis = game_object().get_component<physics::Rigidbody>();
    if (!chassis) {
        engine().report(*this, "start", "the bus has no Rigidbody to drive on");
        return;
    }
    auto body = std::make_unique<Body>();
    body->chassis = chassis;
    body->wheels = std::make_unique<physics::WheeledBody>(*chassis);
    const glm::mat4 to_bus = glm::inverse(transform().world_matrix());
    const float weight = std::max(chassis->mass, 1.0f) * 9.81f;
    for (const WheelName& w : kWheelNames) {
        GameObject* o = find_descendant(game_object(), w.name);
        if (!o) continue;
        physics::WheelSettings mount;
        const Vec3 centre = Vec3(to_bus * glm::vec4(o->transform().position(), 1));
        // The mount's top sits above the wheel's centre as the scene places it.
        mount.connection = centre + Vec3(0, suspensionRestLength * 0.7f, 0);
        mount.radius = wheelRadius;
        mount.suspension_rest_length = suspensionRestLength;
        mount.suspension_stiffness = suspensionStiffness;
        mount.friction_slip = wheelFriction;
        mount.steered = w.front;
        mount.max_suspension_force = weight * 4;
        Body::Wheel wheel;
        wheel.index = body->wheels->add_wheel(mount);
        wheel.object = o;
        wheel.front = w.front;
        wheel.driven = w.driven;
        // Read before pose_wheels() first overwrites the object's rotation.
        wheel.rest_rotation = o->transform().local_rotation();
        body->driven += w.driven ? 1 : 0;
        body->list.push_back(wheel);
    }
    if (body->list.empty()) {
        engine().report(*this, "start", "the bus has no wheel objects (WheelFL, WheelFR, ...)");
        return;
    }
    body_ = std::move(body);
}

void VehicleController::drive(float throttle, float brake, float steer) {
    console_input_ = {throttle, brake, steer, false};
    // Clamped first, so a value that is not a number cannot count as driving. The input holds for
    // later frames until the next call; all zeros end it.
    console_input_.clamp();
    console_driving_ = console_input_.any();
}

void VehicleController::select_gear(int gear) {
    // A gear chosen by hand gives the pedals back their usual meaning.
    reverse_by_brake_ = false;
    if (gear < 0)
        drivetrain_.select(Direction::Reverse);
    else if (gear == 0)
        drivetrain_.select(Direction::Neutral);
    else
        drivetrain_.select(Direction::Forward, gear);
}

void VehicleController::shift(Direction d) {
    reverse_by_brake_ = false;
    drivetrain_.select(d);
}

bool VehicleController::controls_shown() const {
    if (!controls) return true;  // no controls named: nothing hides the input
    GameObject* c = controls.get();
    return c && c->active_in_hierarchy();
}

// While the controls are hidden the input is zero, the console's included, though console_input_
// is kept for when they show again.
void VehicleController::gather_input() {
    DrivingInput in;
    if (controls_shown()) {
        in = keyboard_and_pad_input(engine().input());
        in.combine(controls_input(engine()));
        if (console_driving_) in.combine(console_input_);
    }
    in.clamp();
    input_ = in;
}

// After every widget's update, so a press counts in the frame it happens; the physics steps at
// the start of the next frame use it.
void VehicleController::late_update() {
    // The order counts: drive_step() reads input_, and update_sound() reads the rpm and the pedal
    // meaning it leaves.
    gather_input();
    drive_step(engine().delta_time());
    update_sound();
    pose_wheels();
}

void VehicleController::update_sound() {
    const EngineSoundFields f{maxEngineSoundVolume, idleEngineSoundVolume, minEngineSoundPitch,
                              maxEngineSoundPitch};
    // After a reverse chosen by braking, the brake is the accelerator, so it is what loads the
    // sound.
    const float pedal = reverse_by_brake_ ? input_.brake : input_.throttle;
    sound_ = engine_sound(f, drivetrain_.rpm_share(), pedal);
    if (media::AudioSource* s = engineSound.get()) {
        s->volume = sound_.volume;
        s->pitch = sound_.pitch;
    }
}

void VehicleController::drive_step(float dt) {
    // Also turns away a dt that is not a number. A frame without time moves neither odometer,
    // steering nor gearbox.
    if (!(dt > 0)) return;
    if (Body* b = body_.get(); b && b->wheels->attached()) {
        forward_speed_ = b->wheels->forward_speed();
        if (physics::Rigidbody* rb = b->chassis.get()) placed_ = rb->placed_count();
    } else {
        forward_speed_ = 0;
    }
    odometer_ += std::abs(forward_speed_) * dt;
    // The pedals: in a reverse chosen by holding the brake, the brake drives backwards and the
    // accelerator brakes, as in most driving games; a reverse chosen on the lever keeps them.
    float drive = input_.throttle, stop = input_.brake;
    if (reverse_by_brake_) std::swap(drive, stop);
    const bool standing = std::abs(forward_speed_) < kStandstill;
    if (autoReverse && standing) {
        // The brake alone must be held without a break: at 0.125 s a frame, reverse comes on the
        // third frame, at 0.375 s. Releasing it, touching the accelerator or moving off starts the
        // count again.
        if (drivetrain_.direction() == Direction::Forward && input_.brake > 0 &&
            input_.throttle == 0) {
            standstill_brake_time_ += dt;
            if (standstill_brake_time_ >= kReverseHold) {
                drivetrain_.select(Direction::Reverse);
                reverse_by_brake_ = true;
                standstill_brake_time_ = 0;
            }
        } else {
            standstill_brake_time_ = 0;
        }
        // Going back to forward needs no hold, but applies only to a reverse chosen by the brake;
        // one set by the lever stays.
        if (reverse_by_brake_ && input_.throttle > 0 && input_.brake == 0) {
            drivetrain_.select(Direction::Forward);
            reverse_by_brake_ = false;
        }
    } else {
        standstill_brake_time_ = 0;
    }
    // Read again because the block above may have just chosen reverse; the brake that was held
    // then drives in this same frame.
    if (reverse_by_brake_) {
        drive = input_.brake;
        stop = input_.throttle;
    }

    // The handbrake holds the bus: the gearbox does not drive against it.
    if (input_.handbrake) drive = 0;
    // Runs without a wheeled body too, so rpm and sound still follow the pedal.
    const DrivetrainOutput out = drivetrain_.step(forward_speed_, drive, dt);

    // Steering narrows with speed, and the wheels turn at their own pace.
    const float at_speed = std::clamp(
        std::abs(forward_speed_) * 3.6f / std::max(highSpeedSteerAngleAtSpeed, 1.0f), 0.0f, 1.0f);
    // With 40 degrees at rest and 10 at 60 km/h, 30 km/h allows 25; above 60 it stays at 10.
    const float lock = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * at_speed;
    const float target = input_.steer * lock;
    const float turn = std::max(steerSpeed, 1.0f) * dt;
    // At 90 degrees per second a 0.02 s frame turns at most 1.8 degrees, and the clamp lands on
    // the target without passing it.
    steer_angle_ += std::clamp(target - steer_angle_, -turn, turn);

    Body* b = body_.get();
    if (!b || !b->wheels->attached()) return;
    // The same floor as the drivetrain's, so that torque over radius stays finite: 5000 Nm at 0.5
    // m is 10,000 N.
    const float radius = std::max(wheelRadius, 0.05f);
    float brake = stop * brakeTorque / radius;
    // Standing with no pedal, the bus holds still (an automatic's creep is braked away).
    if (drive == 0 && standing) brake = std::max(brake, 0.25f * brakeTorque / radius);
    for (const Body::Wheel& w : b->list) {
        // Zero is written too, to replace the last frame's force. Two driven wheels get half each;
        // if only one was found it takes it all.
        b->wheels->set_engine_force(w.index, w.driven && b->driven > 0
                                                 ? out.wheel_force / static_cast<float>(b->driven)
                                                 : 0.0f);
        // The larger brake wins rather than the sum, so pedal and handbrake together do not add
        // up.
        float wheel_brake = brake;
        if (input_.handbrake && !w.front)
            wheel_brake = std::max(wheel_brake, handbrakeTorque / radius);
        b->wheels->set_brake(w.index, wheel_brake);
        b->wheels->set_steering(w.index, w.front ? steer_angle_ * kRadians : 0.0f);
    }
}

void VehicleController::pose_wheels() {
    Body* b = body_.get();
    if (!b || !b->wheels->attached()) return;
    for (const Body::Wheel& w : b->list) {
        GameObject* o = w.object.get();
        if (!o) continue;
        const physics::WheelState s = b->wheels->wheel(w.index);
        Transform* parent = o->transform().parent();
        // The physics pose is in world space, while the object stores one relative to its parent;
        // an object without a parent uses the identity.
        const glm::mat4 to_parent = parent ? glm::inverse(parent->world_matrix()) : glm::mat4(1.0f);
        o->transform().set_local_position(Vec3(to_parent * glm::vec4(s.position, 1)));
        const Quat parent_rotation = parent ? parent->rotation() : Quat(1, 0, 0, 0);
        // Read right to left: the scene's own turn first, then the wheel's rotation in the world,
        // then back into the parent's frame.
        o->transform().set_local_rotation(glm::inverse(parent_rotation) * s.rotation *
                                          w.rest_rotation);
    }
}

int VehicleController::wheel_count() const {
    return body_ ? static_cast<int>(body_->list.size()) : 0;
}

int VehicleController::wheels_on_ground() const {
    return body_ && body_->wheels->attached() ? static_cast<int>(body_->wheels->wheels_on_ground())
                                              : 0;
}

void VehicleController::describe(ClassBuilder<VehicleController>& c) {
    c.field("maxEngineSoundVolume", &VehicleController::maxEngineSoundVolume);
    c.field("idleEngineSoundVolume", &VehicleController::idleEngineSoundVolume);
    c.field("minEngineSoundPitch", &VehicleController::minEngineSoundPitch);
    c.field("maxEngineSoundPitch", &VehicleController::maxEngineSoundPitch);
    c.field("engineSound", &VehicleController::engineSound);
    c.field("controls", &VehicleController::controls);
    c.field("minEngineRPM", &VehicleController::minEngineRPM);
    c.field("maxEngineRPM", &VehicleController::maxEngineRPM);
    c.field("maxEngineTorque", &VehicleController::maxEngineTorque);
    c.field("gearRatios", &VehicleController::gearRatios);
    c.field("reverseGearRatio", &VehicleController::reverseGearRatio);
    c.field("finalDriveRatio", &VehicleController::finalDriveRatio);
    c.field("topSpeed", &VehicleController::topSpeed);
    c.field("reverseTopSpeed", &VehicleController::reverseTopSpeed);
    c.field("autoReverse", &VehicleController::autoReverse);
    c.field("brakeTorque", &VehicleController::brakeTorque);
    c.field("handbrakeTorque", &VehicleController::handbrakeTorque);
    c.field("maxSteerAngle", &VehicleController::maxSteerAngle);
    c.field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle);
    c.field("highSpeedSteerAngleAtSpeed", &VehicleController::highSpeedSteerAngleAtSpeed);
    c.field("steerSpeed", &VehicleController::steerSpeed);
    c.field("wheelRadius", &VehicleController::wheelRadius);
    c.field("suspensionRestLength", &VehicleController::suspensionRestLength);
    c.field("suspensionStiffness", &VehicleController::suspensionStiffness);
    c.field("wheelFriction", &VehicleController::wheelFriction);
}

// Plain pointers in the order the buses were enabled, meant for use at once: a bus destroyed later
// is not cleared from the result.
std::vector<VehicleController*> live_vehicles(const Engine& engine) {
    std::vector<VehicleController*> out;
    for (const auto& w : registry())
        if (VehicleController* v = w.get();
            v && &v->engine() == &engine && v->is_active_and_enabled())
            out.push_back(v);
    return out;
}

void shift_buses(Engine& engine, Direction d) {
    // Reaches every active bus of this engine, and ends a reverse that was chosen by braking.
    for (VehicleController* v : live_vehicles(engine)) v->shift(d);
}

}  // namespace fb::vehicle
