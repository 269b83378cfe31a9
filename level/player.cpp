/*
 * Ties the bus's mission controller to the rest of the scene. describe binds its members to name
 * strings, through which the engine reaches them, and awake publishes the object so that the panel
 * buttons in Gamemanager can call it. The two helpers at the end serve the trigger and passenger
 * code: one asks the level manager for the active bus, the other changes the drag of this object.
 * Both instances must therefore be set before zones or buttons are used.
 */
#include "level/player.h"

#include "level/bus_platform.h"
#include "level/gamemanager.h"
#include "menus/scene_access.h"

namespace fb {

void Player::describe(ClassBuilder<Player>& c) {
    c.field("Door", &Player::Door);
    c.field("camera1", &Player::camera1);
    c.field("Gate", &Player::Gate);
    c.field("fade", &Player::fade);
    c.field("controls", &Player::controls);
    c.field("cam", &Player::cam);
    c.field("rcccam", &Player::rcccam);
    c.field("fuelpanel", &Player::fuelpanel);
    c.field("fuelimage", &Player::fuelimage);
    c.field("cammmm", &Player::cammmm);
    c.field("PARTICALS", &Player::PARTICALS);
    c.field("picksound", &Player::picksound);
    c.field("thhanksound", &Player::thhanksound);
    c.field("depatursound", &Player::depatursound);
    c.field("dropsound", &Player::dropsound);
    c.field("loadsound", &Player::loadsound);
    c.field("doorsound", &Player::doorsound);
    c.field("license", &Player::license);
    c.field("license1", &Player::license1);
    c.field("fuel2", &Player::fuel2);
    c.field("carefull", &Player::carefull);
    c.field("wrongway", &Player::wrongway);
    c.field("service", &Player::service);
    c.field("emoji", &Player::emoji);
    c.field("busphunchay", &Player::busphunchay);
    c.field("secondarystartpos", &Player::secondarystartpos);
    c.field("secodaryendpos", &Player::secodaryendpos);
    c.field("MovingMen", &Player::MovingMen);
    c.field("DisplayMen", &Player::DisplayMen);
    c.field("sittingmen", &Player::sittingmen);
    c.field("dropmen", &Player::dropmen);
    c.field("Busstopmen", &Player::Busstopmen);
    c.field("doorbuttons", &Player::doorbuttons);
    c.field("pasy", &Player::pasy);
    c.field("drunk", &Player::drunk);
    c.field("reached", &Player::reached);
    c.field("goes", &Player::goes);
    c.field("check", &Player::check);
    c.field("drive", &Player::drive);
    c.field("passenger", &Player::passenger);
    c.field("drink", &Player::drink);
    c.field("utar", &Player::utar);
    c.field("reach", &Player::reach);
    // These strings are keys: trigger_entered defers Rong, PARITCLSOFF, center and call through
    // invoke with the same spelling, so a rename has to cover both.
    c.op("pick", &Player::pick);
    c.op("drop", &Player::drop);
    c.op("Dooropen", &Player::Dooropen);
    c.op("doorclose", &Player::doorclose);
    c.op("Rong", &Player::Rong);
    c.op("PARITCLSOFF", &Player::PARITCLSOFF);
    c.op("center", &Player::center);
    c.op("call", &Player::call);
}

void Player::awake() {
    // The last Player to awake wins. The handle is weak, so it doesn't keep the bus alive.
    instance = this;
}

GameObject& Player::chosen_bus() const {
    return menus::required(Gamemanager::instance, "Gamemanager.instance").chosen_bus();
}

// Values in use are 10 at stops, 5 at gates and 0.01 for free driving.
void Player::set_drag(float drag) {
    level::set_drag(game_object(), drag);
}

}  // namespace fb
