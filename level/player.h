// Player: the mission controller of a bus. Each bus of the level manager's `player` list carries
// one; the bus the level manager activates plays the level: its briefing and random choices at
// start, its reactions to the route's zones and obstacles, and the staged boarding and
// alighting at the stops. Lives with the gameplay scene; reached through `instance`.
//
// Sources: player.cpp (fields, the single instance), player_briefing.cpp (start-up and the
// delayed briefings), player_triggers.cpp (zones, obstacles, gate and fuel stops, warnings),
// player_passengers.cpp (pick-up, boarding, drop-off, alighting).
#pragma once

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace fb {

class Player : public Behaviour {
  public:
    /// The mission controller of the playing bus, published when that bus comes into play.
    inline static Weak<Player> instance;

    Ref<anim::Animator> Door;                   ///< the door; boolean "Close"
    Ref<anim::Animator> camera1;                ///< boarding-camera rig
    SceneList<Ref<anim::Animator>> Gate;        ///< gate barriers (entries 1 to 5 and 7 used)
    Ref<GameObject> fade;                       ///< screen fade while the bus is moved
    Ref<GameObject> controls;                   ///< the driving controls of the screen
    Ref<GameObject> cam;                        ///< the boarding camera
    Ref<GameObject> rcccam;                     ///< the driving camera
    Ref<GameObject> fuelpanel;                  ///< the fuel stop's panel
    Ref<GameObject> fuelimage;                  ///< the fuel gauge
    Ref<GameObject> cammmm;                     ///< a camera whose far clip level 8 changes
    Ref<GameObject> PARTICALS;                  ///< a ring's particle burst
    Ref<GameObject> picksound, thhanksound, depatursound, dropsound, loadsound, doorsound;
    Ref<GameObject> license, license1;          ///< the gate's two messages
    Ref<GameObject> fuel2;                      ///< fuel warning message
    Ref<GameObject> carefull;                   ///< warning after hitting a pedestrian
    Ref<GameObject> wrongway;                   ///< wrong-way warning
    Ref<GameObject> service;                    ///< shown at the end of the pick-up
    Ref<GameObject> emoji;                      ///< emoji display
    Ref<GameObject> busphunchay;                ///< display of a "going" zone
    SceneList<Ref<GameObject>> secondarystartpos;  ///< per level: the pose at the pick-up stop
    SceneList<Ref<GameObject>> secodaryendpos;     ///< per level: the pose at the drop stop
    SceneList<Ref<GameObject>> MovingMen, DisplayMen, sittingmen, dropmen;  ///< 3 passengers
    SceneList<Ref<GameObject>> Busstopmen;      ///< per level: people at the stops
    SceneList<Ref<GameObject>> doorbuttons;     ///< 0 open door, 1 close door
    SceneList<Ref<GameObject>> pasy;            ///< 5 boarding variants
    SceneList<Ref<GameObject>> drunk;           ///< 3 reactions to hitting a pedestrian
    SceneList<Ref<GameObject>> reached;         ///< 2 arrival displays
    SceneList<Ref<GameObject>> goes;            ///< 2 displays of a centre zone

    bool check = true;   ///< the next door opening boards (true) or lets passengers alight
    bool drive = true;   ///< passengers not picked up yet: a drop stop answers "wrong way"
    int passenger = 0;   ///< which `pasy` entry the pick-up shows (0 to 4)
    int drink = 0;       ///< which `drunk` entry a collision shows (0 to 2)
    int utar = 0;        ///< which `reached` entry the drop-off shows (0 or 1)
    int reach = 0;       ///< which `goes` entry a centre zone shows (0 or 1)

    // Reactions to the route: the bus's physics contacts, by the other object's tag.
    void on_trigger_enter(const Contact& contact) override;
    void on_collision_enter(const Contact& contact) override;
    void trigger_entered(GameObject& other);
    void collided(GameObject& other);

    void pick();
    void drop();
    void Dooropen();
    void doorclose();

    // Deferred calls by name.
    void Rong();
    void PARITCLSOFF();
    void center();
    void call();

    void awake() override;
    void start() override;
    static void describe(ClassBuilder<Player>& c);

  private:
    Sequence leveldeley();
    Sequence stop();
    Sequence fuell();
    Sequence _wait();
    Sequence imojii();
    Sequence waits(int entry);
    Sequence pickpassenger();
    Sequence delayforpick();
    Sequence delayforclose();
    Sequence droppassenger();
    Sequence delayfordrop();

    void show_briefing(int level);
    GameObject& chosen_bus() const;
    void set_drag(float drag);
};

}  // namespace fb
