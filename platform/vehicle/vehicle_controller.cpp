#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/engine.h"
#include "platform/media/audio_source.h"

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

}  // namespace

// The wheeled body and the wheel objects (filled in by the physics half).
struct VehicleController::Body {};

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

DrivetrainSpec VehicleController::spec() const {
    DrivetrainSpec s;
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
    drivetrain_.set_spec(spec());
    drivetrain_.select(Direction::Forward);
}

void VehicleController::start() {
    drivetrain_.set_spec(spec());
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
    if (engineSound) engineSound->volume = 0;
}

void VehicleController::on_destroy() {}

void VehicleController::build_body() {}

void VehicleController::drive(float throttle, float brake, float steer) {
    console_input_ = {throttle, brake, steer, false};
    console_input_.clamp();
    console_driving_ = console_input_.any();
}

void VehicleController::select_gear(int gear) {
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
    gather_input();
    update_sound();
    pose_wheels();
}

void VehicleController::update_sound() {
    const EngineSoundFields f{maxEngineSoundVolume, idleEngineSoundVolume, minEngineSoundPitch,
                              maxEngineSoundPitch};
    const float pedal = reverse_by_brake_ ? input_.brake : input_.throttle;
    sound_ = engine_sound(f, drivetrain_.rpm_share(), pedal);
    if (media::AudioSource* s = engineSound.get()) {
        s->volume = sound_.volume;
        s->pitch = sound_.pitch;
    }
}

void VehicleController::physics_step(float dt) {
    if (!(dt > 0)) return;
    // The pedals: in a reverse chosen by holding the brake, the brake drives backwards and the
    // accelerator brakes, as in most driving games; a reverse chosen on the lever keeps them.
    float drive = input_.throttle, stop = input_.brake;
    if (reverse_by_brake_) std::swap(drive, stop);
    const bool standing = std::abs(forward_speed_) < kStandstill;
    if (autoReverse && standing) {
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
        if (reverse_by_brake_ && input_.throttle > 0 && input_.brake == 0) {
            drivetrain_.select(Direction::Forward);
            reverse_by_brake_ = false;
        }
    } else {
        standstill_brake_time_ = 0;
    }
    (void)drive;
    (void)stop;
}

void VehicleController::pose_wheels() {}

int VehicleController::wheel_count() const {
    return 0;
}

int VehicleController::wheels_on_ground() const {
    return 0;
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

std::vector<VehicleController*> live_vehicles(const Engine& engine) {
    std::vector<VehicleController*> out;
    for (const auto& w : registry())
        if (VehicleController* v = w.get();
            v && &v->engine() == &engine && v->is_active_and_enabled())
            out.push_back(v);
    return out;
}

void shift_buses(Engine& engine, Direction d) {
    for (VehicleController* v : live_vehicles(engine)) v->shift(d);
}

}  // namespace fb::vehicle
