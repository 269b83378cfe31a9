/*
 * Reports contacts and falls of its object in the log and reacts to two chosen tags, with the
 * thresholds and tags set as fields. The physics contacts and the frame update drive it, while
 * Push is called on request.
 */
#include "app/demo/physics_probe.h"

#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"

namespace fb::demo {

void PhysicsProbe::describe(ClassBuilder<PhysicsProbe>& c) {
    c.field("oneShotTag", &PhysicsProbe::oneShotTag);
    c.field("brakeTag", &PhysicsProbe::brakeTag);
    c.field("fallLimit", &PhysicsProbe::fallLimit);
    c.op("Push", &PhysicsProbe::Push);
}

// Replaces the whole velocity, including any fall or sideways motion, instead of adding to it. A
// negative speed sends the body backwards.
void PhysicsProbe::Push(float speed) {
    auto* body = game_object().get_component<physics::Rigidbody>();
    if (!body) {
        engine().log().error(game_object().name() + ": no Rigidbody to push");
        return;
    }
    body->set_velocity(transform().rotation() * Vec3(0, 0, speed));
}

void PhysicsProbe::update() {
    // Once set, fell_ stays set, so an object that climbs back and falls again is not reported
    // twice.
    if (fell_ || transform().position().y >= fallLimit) return;
    fell_ = true;
    engine().log().debug(game_object().name() + ": fell below " + std::to_string(fallLimit));
}

void PhysicsProbe::on_trigger_enter(const Contact& c) {
    GameObject* other = c.other_object();
    engine().log().debug(game_object().name() + ": trigger enter " + (other ? other->name() : "?") +
                         " (" + c.other_tag + ")");
    // An empty oneShotTag switches hiding off. The log line comes first, while the zone is still
    // active.
    if (other && !oneShotTag.empty() && c.other_tag == oneShotTag) other->set_active(false);
}

void PhysicsProbe::on_collision_enter(const Contact& c) {
    GameObject* other = c.other_object();
    engine().log().debug(game_object().name() + ": collision enter " +
                         (other ? other->name() : "?") + " (" + c.other_tag + ")");
    // The drag stays at 10 after the contact ends, as nothing here restores the earlier value.
    if (!brakeTag.empty() && c.other_tag == brakeTag)
        if (auto* body = game_object().get_component<physics::Rigidbody>()) body->drag = 10;
}

void register_physics_demo_classes() {
    ClassRegistry::global().add<PhysicsProbe>("PhysicsProbe");
}

}  // namespace fb::demo
