/*
 * Couples Bullet's raycast vehicle to a chassis body and keeps a readable copy of its wheels.
 * Engine force and steering go straight to Bullet, while brakes wait in a list until before_step
 * turns them into impulses. After the step, after_step copies contacts and poses into the states
 * that wheel and wheels_on_ground read. The vehicle runs as an action of the dynamics world, added
 * by enter_world and removed by leave_world. The chassis may go first: chassis_gone then drops the
 * Bullet objects, and later calls find a null body or vehicle.
 */
#include "platform/physics/wheeled_body.h"

#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/vehicle_impl.h"

namespace fb::physics {

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                              btVehicleRaycasterResult& result) {
    RayFilter filter;
    filter.hit_triggers = false;
    filter.ignore = own_;
    RayResult hit;
    if (!world_.ray(from, to, filter, hit)) return nullptr;
    // Every solid object of the world is a btRigidBody (static ones with mass 0), as the
    // vehicle's friction needs.
    auto* body = const_cast<btRigidBody*>(btRigidBody::upcast(hit.object));
    if (!body) return nullptr;
    result.m_hitPointInWorld = hit.point;
    result.m_hitNormalInWorld = hit.normal;
    // Bullet scales this by the ray's length. With the default 0.35 m rest length and 0.5 m radius
    // the ray is 0.85 m, so 0.8 puts the hit at 0.68 m and leaves 0.18 m of suspension.
    result.m_distFraction = hit.fraction;
    return body;
}

void VehicleRec::enter_world(btDynamicsWorld& w) {
    if (in_world || !vehicle) return;
    w.addAction(vehicle.get());
    in_world = true;
}

void VehicleRec::leave_world(btDynamicsWorld& w) {
    if (!in_world || !vehicle) return;
    w.removeAction(vehicle.get());
    in_world = false;
}

// Drops the motion carried over from the last step: springs return to rest length and airborne
// wheels stop turning. The accumulated spin angle stays.
void VehicleRec::placed() {
    if (!vehicle) return;
    vehicle->resetSuspension();
    for (int i = 0; i < vehicle->getNumWheels(); ++i) vehicle->getWheelInfo(i).m_deltaRotation = 0;
}

// The conversion is repeated each step because it depends on dt: 6000 N over 1/60 s is an impulse
// of 100.
void VehicleRec::before_step(double dt) {
    if (!vehicle) return;
    // Bullet's brake is the most impulse a step may take off a wheel's rolling: force × dt.
    for (int i = 0; i < vehicle->getNumWheels(); ++i)
        vehicle->setBrake(btScalar(brakes[i] * dt), i);
}

void VehicleRec::after_step() {
    if (!vehicle) return;
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
        btWheelInfo& w = vehicle->getWheelInfo(i);
        WheelState& s = states[i];
        s.on_ground = w.m_raycastInfo.m_isInContact;
        s.contact_point = fb_vec(w.m_raycastInfo.m_contactPointWS);
        s.suspension_length = w.m_raycastInfo.m_suspensionLength;
        s.spin = w.m_rotation;
        s.steering = w.m_steering;
        // The wheel's pose at the chassis's new pose (this resets Bullet's contact flag, which
        // was read above and is cast again at the next step).
        vehicle->updateWheelTransform(i, false);
        const btTransform& t = vehicle->getWheelInfo(i).m_worldTransform;
        s.position = fb_vec(t.getOrigin());
        s.rotation = fb_quat(t.getRotation());
    }
}

// The vehicle goes before the raycaster it points to. The action is not removed here, so
// leave_world must already have run if the vehicle was in a world. States and brakes stay, which
// keeps wheel indices valid.
void VehicleRec::chassis_gone() {
    vehicle.reset();
    raycaster.reset();
    body = nullptr;
    in_world = false;
}

struct WheeledBody::Impl : VehicleRec {};

namespace {
void check(const WheeledBody::Impl& v, std::size_t wheel) {
    if (wheel >= v.states.size())
        throw std::out_of_range("wheel " + std::to_string(wheel) + " of a vehicle with " +
                                std::to_string(v.states.size()) + " wheels");
}
}  // namespace

WheeledBody::WheeledBody(Rigidbody& chassis) : impl_(std::make_shared<Impl>()) {
    PhysicsWorld& world = PhysicsWorld::of(chassis.engine());
    PhysicsWorld::Impl& w = world.impl();
    BodyRec& b = w.body_of(chassis);
    impl_->world = &w;
    impl_->body = &b;
    impl_->raycaster = std::make_unique<WheelRaycaster>(w, b.object);
    impl_->vehicle =
        std::make_unique<btRaycastVehicle>(impl_->tuning, b.body.get(), impl_->raycaster.get());
    impl_->vehicle->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    // The record holds a plain pointer, which the destructor has to take out again.
    b.vehicles.push_back(impl_.get());
    if (b.in_world) impl_->enter_world(*w.world);
}

WheeledBody::~WheeledBody() {
    // With no body, chassis_gone has already dropped the vehicle. Otherwise the world and the
    // record must let go of it before impl_ frees it.
    if (!impl_->body) return;
    impl_->leave_world(*impl_->world->world);
    std::erase(impl_->body->vehicles, impl_.get());
}

std::size_t WheeledBody::add_wheel(const WheelSettings& settings) {
    if (!impl_->vehicle) throw std::logic_error("the vehicle's chassis body was destroyed");
    btWheelInfo& w = impl_->vehicle->addWheel(
        bt(settings.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
        btScalar(settings.suspension_rest_length), btScalar(settings.radius), impl_->tuning, settings.steered);
    w.m_suspensionStiffness = settings.suspension_stiffness;
    w.m_wheelsDampingCompression = settings.damping_compression;
    w.m_wheelsDampingRelaxation = settings.damping_relaxation;
    w.m_frictionSlip = settings.friction_slip;
    w.m_rollInfluence = settings.roll_influence;
    // Bullet takes this one in centimetres: 0.3 m becomes 30.
    w.m_maxSuspensionTravelCm = settings.max_suspension_travel * 100;
    w.m_maxSuspensionForce = settings.max_suspension_force;
    // States, brakes and Bullet's wheels grow together, so one index serves all three. The new
    // state keeps its defaults until the next after_step.
    impl_->states.emplace_back();
    impl_->brakes.push_back(0);
    impl_->vehicle->updateWheelTransform(impl_->vehicle->getNumWheels() - 1, false);
    return impl_->states.size() - 1;
}

std::size_t WheeledBody::wheel_count() const {
    return impl_->states.size();
}

void WheeledBody::set_engine_force(std::size_t wheel, float newtons) {
    check(*impl_, wheel);
    if (impl_->vehicle && std::isfinite(newtons))
        impl_->vehicle->applyEngineForce(newtons, static_cast<int>(wheel));
}

void WheeledBody::set_brake(std::size_t wheel, float newtons) {
    check(*impl_, wheel);
    // NaN, infinite and negative values release the brake, whereas a non-finite engine force or
    // steering angle leaves the previous one in place.
    impl_->brakes[wheel] = newtons > 0 && std::isfinite(newtons) ? newtons : 0.0f;
}

void WheeledBody::set_steering(std::size_t wheel, float radians) {
    check(*impl_, wheel);
    if (impl_->vehicle && std::isfinite(radians))
        impl_->vehicle->setSteeringValue(radians, static_cast<int>(wheel));
}

WheelState WheeledBody::wheel(std::size_t index) const {
    check(*impl_, index);
    WheelState s = impl_->states[index];
    // The stored state dates from the last step, so its contact means nothing once the body is out
    // of the world.
    if (!impl_->body || !impl_->body->in_world) s.on_ground = false;
    return s;
}

std::size_t WheeledBody::wheels_on_ground() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < impl_->states.size(); ++i) n += wheel(i).on_ground ? 1 : 0;
    return n;
}

float WheeledBody::forward_speed() const {
    if (!impl_->body || !impl_->body->in_world) return 0;
    const btRigidBody& b = *impl_->body->body;
    // Column 2 is the chassis's Z axis in world space. The dot product leaves out sideways
    // sliding.
    const btVector3 forward = b.getWorldTransform().getBasis().getColumn(2);
    return static_cast<float>(b.getLinearVelocity().dot(forward));
}

bool WheeledBody::attached() const {
    return impl_->body != nullptr;
}

Rigidbody* WheeledBody::chassis() const {
    return impl_->body ? impl_->body->rigidbody : nullptr;
}

}  // namespace fb::physics
