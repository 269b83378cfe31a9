// The bus's reactions to the route: trigger zones by tag (pick-up and drop stops, gates, rings,
// fuel, warnings, displays) and solid obstacles ("drunk" pedestrians, gate bars), with the gate
// toll, the fuel stop and the short message sequences they start. Everything runs on game time.
#include "level/bus_platform.h"
#include "level/gamemanager.h"
#include "level/player.h"
#include "menus/level_selection.h"
#include "menus/scene_access.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/coins.h"

namespace fb {

using menus::required;

namespace {

// Charged by adding a negative amount of coins.
constexpr int kGateToll = 50;

Gamemanager& manager() {
    return required(Gamemanager::instance, "Gamemanager.instance");
}

/// The barrier animators a gate's toll opens, by level (levels 1, 2, 3, 6 and 9 pass free).
struct GateRule {
    bool toll;
    // Indexes into Player::Gate. Only the first barrier_count entries count: level 4 has {7, 0}
    // with a count of 1, so Gate[7] opens and the 0 is filler.
    int barriers[2];
    int barrier_count;
};
GateRule gate_rule(int level) {
    switch (level) {
        // Level 0 pays the toll but has no barrier to open.
        case 0: return {true, {0, 0}, 0};
        case 4: return {true, {7, 0}, 1};
        case 5: return {true, {1, 0}, 1};
        case 7: return {true, {2, 3}, 2};
        case 8: return {true, {4, 5}, 2};
        default: return {false, {0, 0}, 0};
    }
}

}  // namespace

// An earlier callback of the same step may have destroyed the other object: nothing to react to.
void Player::on_trigger_enter(const Contact& contact) {
    if (GameObject* other = contact.other_object()) trigger_entered(*other);
}

void Player::on_collision_enter(const Contact& contact) {
    if (GameObject* other = contact.other_object()) collided(*other);
}

// The tag tests are separate, not an else chain, and go on after a zone is hidden. Hiding keeps a
// zone from firing again; zones left active react on every entry.
void Player::trigger_entered(GameObject& other) {
    const int level = LevelSelection::Levelno;
    if (other.compare_tag("Pick")) {
        // Only levels from 2 up redirect the route, to the entry for that level.
        if (level >= 2) level::set_route_destination(*manager().ednpositions[level]);
        if (level != 1) chosen_bus().child(4).set_active(true);
        other.set_active(false);
        // Cleared so that the next "Drop" zone accepts the bus instead of warning.
        drive = false;
        pick();
    }
    if (other.compare_tag("Gate")) {
        if (level == 8) level::set_far_clip(*cammmm, 180);
        other.set_active(false);
        license->set_active(true);
        manager().tpeaopl1->set_active(false);
        // Slows the bus while the gate messages show; stop() lifts this after 4.5 s.
        set_drag(5);
        start_sequence(stop());
    }
    if (other.compare_tag("Drop")) {
        // Arriving without passengers only warns for 4 s. The zone stays active, so the bus can
        // come back after the pick-up. Level 1 is exempt because it starts with alighting.
        if (drive && level != 1) {
            wrongway->set_active(true);
            invoke("Rong", 4);
        } else {
            other.set_active(false);
            drop();
        }
        if (level != 0) chosen_bus().child(4).set_active(true);
        if (level == 2 || level == 4 || level == 6 || level == 8 || level == 9)
            dropsound->set_active(true);
    }
    if (other.compare_tag("ring")) {
        other.set_active(false);
        PARTICALS->set_active(true);
        invoke("PARITCLSOFF", 1);
    }
    if (other.compare_tag("fill")) {
        other.set_active(false);
        start_sequence(fuell());
    }
    // The warning zone isn't hidden, unlike "fill", so driving through it again repeats the
    // message.
    if (other.compare_tag("fuels")) {
        fuel2->set_active(true);
        start_sequence(_wait());
    }
    if (other.compare_tag("welcom")) picksound->set_active(true);
    if (other.compare_tag("Comp")) manager().complete();
    if (other.compare_tag("Center")) {
        // reach is fixed in start(), so center() hides the same entry 3 s later.
        goes[reach]->set_active(true);
        invoke("center", 3);
    }
    if (other.compare_tag("going")) {
        busphunchay->set_active(true);
        invoke("call", 2.5);
    }
    if (other.compare_tag("emoji")) {
        emoji->set_active(true);
        start_sequence(imojii());
        manager().coins->set_active(true);
    }
}

// Solid contacts mean something different from zones: a "Gate" bar that is hit starts the
// drop-off, while a "Gate" zone starts the toll stop.
void Player::collided(GameObject& other) {
    if (other.compare_tag("drunk")) {
        drunk[drink]->set_active(true);
        // The entry is passed by value, so the sequence hides the display that was shown.
        start_sequence(waits(drink));
    }
    if (other.compare_tag("Gate")) {
        other.set_active(false);
        set_drag(10);
        drop();
    }
}

void Player::Rong() {
    wrongway->set_active(false);
}

void Player::PARITCLSOFF() {
    PARTICALS->set_active(false);
}

void Player::center() {
    goes[reach]->set_active(false);
}

void Player::call() {
    busphunchay->set_active(false);
}

// Gate timeline: license until 2.5 s, license1 from 3 s to 4.5 s, then the toll, the barriers and
// free driving. The coin display goes at 7.5 s.
Sequence Player::stop() {
    co_await wait_seconds(2.5);
    license->set_active(false);
    co_await wait_seconds(0.5);
    license1->set_active(true);
    co_await wait_seconds(1.5);
    license1->set_active(false);
    const GateRule rule = gate_rule(LevelSelection::Levelno);
    if (rule.toll) {
        // No lower bound: a player short of coins goes into debt.
        state::add_coins(engine().store(), -kGateToll);
        manager().coins->set_active(true);
        // Enabling an animator sets its barrier moving; on level 7 these are Gate[2] and Gate[3].
        for (int i = 0; i < rule.barrier_count; ++i) Gate[rule.barriers[i]]->set_enabled(true);
    }
    set_drag(0.01f);
    co_await wait_seconds(3);
    manager().coins->set_active(false);
}

// Half a second after the zone is entered, the bus is made kinematic so physics can't move it
// while the fuel panel is up. Gamemanager::rewardedfill releases it.
Sequence Player::fuell() {
    co_await wait_seconds(0.5);
    controls->set_active(false);
    fuelimage->set_active(false);
    level::set_kinematic(game_object(), true);
    fuelpanel->set_active(true);
}

Sequence Player::_wait() {
    co_await wait_seconds(2.5);
    fuel2->set_active(false);
}

Sequence Player::imojii() {
    co_await wait_seconds(2);
    emoji->set_active(false);
}

// Shows the pedestrian's reaction for 2.5 s, then after a half-second gap the carefull warning
// from 3 s to 7 s.
Sequence Player::waits(int entry) {
    co_await wait_seconds(2.5);
    drunk[entry]->set_active(false);
    co_await wait_seconds(0.5);
    carefull->set_active(true);
    co_await wait_seconds(4);
    carefull->set_active(false);
}

}  // namespace fb
