// A small gameplay scene built in code for the level-play tests: the level manager with every
// reference it needs, three buses each carrying a mission controller, a rigid body and a vehicle
// controller, the route points, panels, lamps, passengers and messages. Objects start as a
// scene file would leave them; tests look at the pieces they care about by name.
#pragma once

#include <map>
#include <string>

#include "level/gamemanager.h"
#include "level/player.h"
#include "level/register.h"
#include "menus/level_selection.h"
#include "platform/anim/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "platform/ui/widgets.h"
#include "tests/level/level_platform_fixture.h"
#include "tests/menus/game_test_support.h"

namespace fb::testing {

// A test calls build(), may then adjust the store or the engine, and runs a frame to let the
// manager's start happen. Objects are shared by name between the tests, the manager and the buses,
// so a test can prepare or inspect a piece without holding a pointer to it.
class LevelTest : public GameTest {
    // The fixture's templates call helpers such as obj(), which is protected here.
    friend class LevelPlatformFixture;

  protected:
    LevelTest() {
        register_level_classes();
        // The chosen level is static and would otherwise carry over from the previous test.
        LevelSelection::Levelno = 0;
    }

    /// A root object of the scene under test, made once and found by name afterwards.
    GameObject& obj(const std::string& name, bool active = false) {
        auto it = objects_.find(name);
        // An entry whose object ended with its scene falls through and is made anew. For a live
        // object the `active` argument is ignored, so the first caller decides the starting state.
        if (it != objects_.end() && it->second.get()) return *it->second.get();
        GameObject& o = root(name);
        o.set_active(active);
        objects_[name] = Weak<GameObject>(&o);
        return o;
    }
    // Reads the object's own flag, not its parents'. A name nobody has made yet is created
    // inactive and reads as hidden, so a misspelt name passes an EXPECT_FALSE.
    bool shown(const std::string& name) { return obj(name).active_self(); }

    /// Builds the scene for `level` with bus `bus` chosen; its start runs in the next frame.
    void build(int level, int bus = 0) {
        // Both choices are in place before the manager starts; a test can still overwrite them
        // between build() and the first frame.
        LevelSelection::Levelno = level;
        store.set_int("CurrentPlayer", bus);
        // A pointer left from an earlier build in the same test would make build_bus() skip
        // attaching the camera to the new scene's object.
        far_camera = nullptr;  // shared by the three buses, made with the first
        platform_.build(*this);

        // The buses come before the manager because its player list takes the pointers that
        // build_bus() stores.
        for (int i = 0; i < 3; ++i) build_bus(i);

        gm = &attach<Gamemanager>(obj("GameManager", true), [&](Gamemanager& g) {
            // Ten of each, one per level 0 to 9. The Level objects start hidden so that the
            // set-up's choice of one is visible, while the poses and destinations start active.
            for (int i = 0; i < 10; ++i) {
                g.levels.push_back(&obj("Level" + std::to_string(i)));
                g.Pos.push_back(&obj("Pos" + std::to_string(i), true));
                g.endpoints.push_back(&obj("End" + std::to_string(i), true));
                g.ednpositions.push_back(&obj("SecondEnd" + std::to_string(i), true));
            }
            for (int i = 0; i < 3; ++i) {
                g.player.push_back(buses[i]);
                // Start points go with the bus, three in all, unlike the poses in Pos, which go
                // with the level.
                g.startpoint.push_back(&obj("Start" + std::to_string(i), true));
            }
            // The position in the list tells the panels apart: 0 is pause, 1 is complete, 2 is
            // failed.
            g.panel.push_back(&obj("PausePanel"));
            g.panel.push_back(&obj("CompletePanel"));
            g.panel.push_back(&obj("FailedPanel"));
            for (int i = 0; i < 6; ++i) g.lights.push_back(&obj("Lamp" + std::to_string(i)));
            g.levelno = &attach<ui::Text>(obj("LevelNumber", true));
            g.totalcash = &attach<ui::Text>(obj("TotalCash", true));
            g.totalcash1 = &attach<ui::Text>(obj("TotalCash1", true));
            g.instex = &attach<ui::Text>(obj("MissionText", true));
            g.inspanel = &obj("Briefing");
            g.startbuton = &obj("StartButton");
            g.rcccam = &obj("DrivingCamera", true);
            driving_camera = &attach<media::Camera>(*g.rcccam);
            // Off at first, so the briefing tests can see it being enabled.
            driving_camera->set_enabled(false);
            platform_.add_chase_camera(*this, *g.rcccam);
            g.touch = &obj("TouchControls", true);
            g.tilt = &obj("TiltControls", true);
            g.steering = &obj("SteeringControls", true);
            g.RCCAN = &obj("VehicleCanvas", true);
            canvas = &attach<ui::Canvas>(*g.RCCAN);
            // Deliberately not the overlay mode that the set-up has to switch it to.
            canvas->renderMode = ui::RenderMode::WorldSpace;
            g.bgsound = &obj("BackgroundSound", true);
            g.seatt = &obj("MusicPlayer", true);
            music = &attach<media::AudioSource>(*g.seatt,
                                                [](media::AudioSource& a) { a.clip = "music"; });
            g.musicss = &obj("MusicOff");
            g.victorypanl = &obj("VictoryPanel");
            g.gameendpanel = &obj("GameEndPanel");
            g.rewardbutton = &obj("RewardButton", true);
            g.coins = &obj("CoinIndicator");
            // The rings are separate fields, so this table of their addresses lets a loop fill
            // them: index 0 is ring3 and gets "Ring3", index 7 is ring10 and gets "Ring10".
            Ref<GameObject>* rings[] = {&g.ring3, &g.ring4, &g.ring5, &g.ring6,
                                        &g.ring7, &g.ring8, &g.ring9, &g.ring10};
            for (int i = 0; i < 8; ++i) *rings[i] = &obj("Ring" + std::to_string(i + 3));
            g.tpeaopl1 = &obj("GatePeople", true);
            g.peaol4 = &obj("People4", true);
            g.people3 = &obj("People3", true);
            g.WatchSkip = &obj("WatchSkip");
            g.CutScene_L1 = &obj("CutScene", true);
            g.doocut1 = &obj("CutSceneDoor", true);
            cutscene_door = &attach<anim::Animator>(*g.doocut1);
            // Disabled until the introduction's own sequence turns it on.
            cutscene_door->set_enabled(false);
            g.fmelgate = &obj("CutSceneWalker", true);
            platform_.add_path_follower(*this, *g.fmelgate);
            g.belt = &obj("Belt");
            g.BTNSEAT = &obj("SeatBeltButton", true);
            seat_button = &attach<ui::Button>(*g.BTNSEAT);
            g.fanim = &obj("EngineStarted");
            g.reversesound = &obj("ReverseSound");
        });
    }

    // Makes one bus with its parts, components and mission controller. The bus object itself stays
    // inactive, because obj() creates it hidden; the manager's set-up activates the chosen one.
    void build_bus(int i) {
        const std::string n = "Bus" + std::to_string(i);
        GameObject& bus = obj(n);
        buses[i] = &bus;
        // These five must be the first children: tests look up child(4), the fifth, as the part
        // that shows at a stop. The wheels and the minimap camera follow so that they do not shift
        // it.
        for (int c = 0; c < 5; ++c) child(bus, n + "Part" + std::to_string(c)).set_active(false);
        for (const char* wheel : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) child(bus, wheel);
        platform_.add_bus_components(*this, bus);
        players[i] = &attach<Player>(bus, [&](Player& p) {
            // Prefixed names such as "Bus1.Door" give each bus its own door, camera rig and
            // barriers. The names without the prefix resolve to one object shared by all three
            // buses.
            const std::string s = n + ".";
            door_anim[i] = &attach<anim::Animator>(obj(s + "Door", true), [](anim::Animator& a) {
                // The parameter is declared here so that tests can read the door's state back with
                // GetBool("Close").
                a.parameters.push_back("Close");
            });
            p.Door = door_anim[i];
            rig_anim[i] = &attach<anim::Animator>(obj(s + "CameraRig", true), [](anim::Animator& a) {
                // Tests compare the playing state with these exact strings, so the spelling has to
                // stay.
                a.states.push_back("camerrortate");
                a.states.push_back("camerrortate revers");
            });
            rig_anim[i]->set_enabled(false);
            p.camera1 = rig_anim[i];
            for (int g = 0; g < 8; ++g) {
                auto& a = attach<anim::Animator>(obj(s + "Barrier" + std::to_string(g), true));
                // A barrier counts as opened once its animator is enabled, so all eight start
                // disabled.
                a.set_enabled(false);
                p.Gate.push_back(&a);
            }
            p.fade = &obj("Fade");
            p.controls = &obj("Controls");
            p.cam = &obj("BoardingCamera");
            // The same object the manager later receives as its own rcccam; build() adds the
            // camera component to it after the buses are made.
            p.rcccam = &obj("DrivingCamera", true);
            p.fuelpanel = &obj("FuelPanel");
            p.fuelimage = &obj("FuelGauge", true);
            p.cammmm = &obj("FarCamera", true);
            // All three buses refer to the one "FarCamera" object, so only the first bus attaches
            // the component.
            if (!far_camera) far_camera = &attach<media::Camera>(*p.cammmm);
            p.PARTICALS = &obj("Particles");
            p.picksound = &obj("PickSound");
            p.thhanksound = &obj("ThanksSound");
            p.depatursound = &obj("DepartureSound");
            p.dropsound = &obj("DropSound");
            p.loadsound = &obj("LoadSound");
            p.doorsound = &obj("DoorSound");
            p.license = &obj("License");
            p.license1 = &obj("License1");
            p.fuel2 = &obj("FuelWarning");
            p.carefull = &obj("Careful");
            p.wrongway = &obj("WrongWay");
            p.service = &obj("Service");
            p.emoji = &obj("Emoji");
            p.busphunchay = &obj("BusReached");
            // One pick-up pose, drop pose and group of waiting people for each of the ten levels.
            for (int l = 0; l < 10; ++l) {
                p.secondarystartpos.push_back(&obj("PickPose" + std::to_string(l), true));
                p.secodaryendpos.push_back(&obj("DropPose" + std::to_string(l), true));
                p.Busstopmen.push_back(&obj("StopPeople" + std::to_string(l), true));
            }
            for (int x = 0; x < 3; ++x) {
                const std::string k = std::to_string(x);
                p.MovingMen.push_back(&obj("Walking" + k));
                p.DisplayMen.push_back(&obj("Waiting" + k, true));
                p.sittingmen.push_back(&obj("Seated" + k));
                p.dropmen.push_back(&obj("Leaving" + k));
                // The sizes match the ranges of the random picks: two entries for reach (0 or 1),
                // three in drunk for drink (0 to 2). A shorter list would leave some picks without
                // an object.
                if (x < 2) {
                    p.reached.push_back(&obj("Reached" + k));
                    p.goes.push_back(&obj("Goes" + k));
                }
                p.drunk.push_back(&obj("Drunk" + k));
            }
            for (int v = 0; v < 5; ++v) p.pasy.push_back(&obj("Boarding" + std::to_string(v)));
            // Open first, close second; the two buttons are told apart by position.
            p.doorbuttons.push_back(&obj("OpenDoor"));
            p.doorbuttons.push_back(&obj("CloseDoor"));
        });
    }

    /// A zone or obstacle of the route with a tag.
    GameObject& zone(const std::string& tag) {
        // Uses root() rather than obj(), so each call adds another object of the same name. To
        // enter the same zone twice, keep the reference or look it up with engine.find().
        GameObject& z = root(tag + "Zone");
        z.set_tag(tag);
        return z;
    }
    // Reads the stored index on each call without a range check, so it needs build() to have run
    // and a stored bus of 0 to 2.
    Player& playing() { return *players[store.get_int("CurrentPlayer")]; }

    LevelPlatformFixture platform_;
    // The pointers below belong to the current scene and go stale when another one loads; build()
    // fills them again.
    Gamemanager* gm = nullptr;
    GameObject* buses[3] = {};
    Player* players[3] = {};
    anim::Animator* door_anim[3] = {};
    anim::Animator* rig_anim[3] = {};
    anim::Animator* cutscene_door = nullptr;
    media::Camera* driving_camera = nullptr;
    media::Camera* far_camera = nullptr;
    media::AudioSource* music = nullptr;
    ui::Canvas* canvas = nullptr;
    ui::Button* seat_button = nullptr;

  private:
    std::map<std::string, Weak<GameObject>> objects_;  // a scene load ends them
};

}  // namespace fb::testing
