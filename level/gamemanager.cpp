/*
 * Binds the level manager's members to their registered names and turns the loaded scene into the
 * chosen level. Waking publishes the instance and the reward handlers, enabling writes the level
 * number, and start does the set-up in two separately run steps. Two indexes drive it:
 * LevelSelection::Levelno picks the per-level entries and the saved current player picks the
 * per-bus ones.
 */
#include "level/gamemanager.h"

#include <string>

#include "level/bus_platform.h"
#include "menus/level_selection.h"
#include "menus/scene_access.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"

namespace fb {

using menus::component_of;

// The strings are the names the members are registered under, odd spellings included. Renaming a
// C++ member is harmless while its string stays; changing a string breaks whatever refers to the
// member by that name.
void Gamemanager::describe(ClassBuilder<Gamemanager>& c) {
    c.field("levels", &Gamemanager::levels);
    c.field("player", &Gamemanager::player);
    c.field("Pos", &Gamemanager::Pos);
    c.field("panel", &Gamemanager::panel);
    c.field("lights", &Gamemanager::lights);
    c.field("endpoints", &Gamemanager::endpoints);
    c.field("startpoint", &Gamemanager::startpoint);
    c.field("ednpositions", &Gamemanager::ednpositions);
    c.field("levelno", &Gamemanager::levelno);
    c.field("totalcash", &Gamemanager::totalcash);
    c.field("totalcash1", &Gamemanager::totalcash1);
    c.field("instex", &Gamemanager::instex);
    c.field("inspanel", &Gamemanager::inspanel);
    c.field("startbuton", &Gamemanager::startbuton);
    c.field("rcccam", &Gamemanager::rcccam);
    c.field("touch", &Gamemanager::touch);
    c.field("tilt", &Gamemanager::tilt);
    c.field("steering", &Gamemanager::steering);
    c.field("RCCAN", &Gamemanager::RCCAN);
    c.field("bgsound", &Gamemanager::bgsound);
    c.field("seatt", &Gamemanager::seatt);
    c.field("musicss", &Gamemanager::musicss);
    c.field("victorypanl", &Gamemanager::victorypanl);
    c.field("gameendpanel", &Gamemanager::gameendpanel);
    c.field("rewardbutton", &Gamemanager::rewardbutton);
    c.field("coins", &Gamemanager::coins);
    c.field("ring3", &Gamemanager::ring3);
    c.field("ring4", &Gamemanager::ring4);
    c.field("ring5", &Gamemanager::ring5);
    c.field("ring6", &Gamemanager::ring6);
    c.field("ring7", &Gamemanager::ring7);
    c.field("ring8", &Gamemanager::ring8);
    c.field("ring9", &Gamemanager::ring9);
    c.field("ring10", &Gamemanager::ring10);
    c.field("tpeaopl1", &Gamemanager::tpeaopl1);
    c.field("peaol4", &Gamemanager::peaol4);
    c.field("people3", &Gamemanager::people3);
    c.field("WatchSkip", &Gamemanager::WatchSkip);
    c.field("CutScene_L1", &Gamemanager::CutScene_L1);
    c.field("doocut1", &Gamemanager::doocut1);
    c.field("fmelgate", &Gamemanager::fmelgate);
    c.field("belt", &Gamemanager::belt);
    c.field("BTNSEAT", &Gamemanager::BTNSEAT);
    c.field("fanim", &Gamemanager::fanim);
    c.field("reversesound", &Gamemanager::reversesound);
    c.field("isL1CutScene", &Gamemanager::isL1CutScene);

    // Handlers are registered by name as well, so one without a caller in C++ may still be in use.
    c.op("startbutton", &Gamemanager::startbutton);
    c.op("startn", &Gamemanager::startn);
    c.op("seatbelt", &Gamemanager::seatbelt);
    c.op("seatoff", &Gamemanager::seatoff);
    c.op("bgsoundon", &Gamemanager::bgsoundon);
    c.op("rightindicator", &Gamemanager::rightindicator);
    c.op("leftindicator", &Gamemanager::leftindicator);
    c.op("off", &Gamemanager::off);
    c.op("hazardpressed", &Gamemanager::hazardpressed);
    c.op("hazardrelease", &Gamemanager::hazardrelease);
    c.op("d1", &Gamemanager::d1);
    c.op("d2", &Gamemanager::d2);
    c.op("dooropen", &Gamemanager::dooropen);
    c.op("Music", &Gamemanager::Music);
    c.op("bgmusic", &Gamemanager::bgmusic);
    c.op("BG", &Gamemanager::BG);
    c.op("Touch", &Gamemanager::Touch);
    c.op("Steering", &Gamemanager::Steering);
    c.op("Tilt", &Gamemanager::Tilt);
    c.op("rewardedfill", &Gamemanager::rewardedfill);
    c.op("complete", &Gamemanager::complete);
    c.op("fail", &Gamemanager::fail);
    c.op("pause", &Gamemanager::pause);
    c.op("resume", &Gamemanager::resume);
    c.op("restart", &Gamemanager::restart);
    c.op("MainMenu", &Gamemanager::MainMenu);
    c.op("Next", &Gamemanager::Next);
    c.op("skip", &Gamemanager::skip);
    c.op("DoubleReward", &Gamemanager::DoubleReward);
    c.op("watchvidoadd", &Gamemanager::watchvidoadd);
    c.op("SkipL1Reward", &Gamemanager::SkipL1Reward);
}

void Gamemanager::awake() {
    // If another Gamemanager wakes later, it takes this one's place as the instance.
    instance = this;
    // The watched rewarded ads of this level ("DoubleRwrd", "SkipLevel", "SkipLevelCutScene")
    // pay out here while the level lives.
    publish_level_rewards(*this, *this);
}

void Gamemanager::on_enable() {
    // Levelno counts from zero, so 0 is shown as "1" and 9 as "10". The text is written only on
    // enabling and does not follow a later change of Levelno.
    levelno->text = std::to_string(LevelSelection::Levelno + 1);
}

// Reads the store at each call, so a changed selection takes effect at the next use.
GameObject& Gamemanager::chosen_bus() const {
    return *player[engine().store().get_int(state::kCurrentPlayer)];
}

void Gamemanager::start() {
    KeyValueStore& store = engine().store();
    // Both steps capture these locals by reference, so they have to run before start returns.
    const int level = LevelSelection::Levelno;

    // The set-up checks no index: a bad level or bus ends it at the step that meets it (the
    // engine logs it), and the pause panel and the way back to the menu stay usable.
    engine().run_step(*this, "level set-up", [&] {
        component_of<ui::Canvas>(*RCCAN, "Canvas").renderMode = ui::RenderMode::ScreenSpaceOverlay;
        // Volume and time scale belong to the engine, not to this object, so values left from
        // earlier play are reset here.
        engine().set_listener_volume(1);
        engine().set_time_scale(1);

        GameObject& bus = chosen_bus();
        bus.set_active(true);
        // The bus list and the pose list use different indexes: with bus 2 and level 4, player[2]
        // is placed at Pos[4].
        level::place_at(bus, *Pos[level]);

        levels[level]->set_active(true);

        // Go by the cases, not the object names: 0 shows `steering`, 1 shows `tilt` and 2 shows
        // `touch`, each hiding the other two. Only case 0 also sets the input mode; 1 and 2 keep
        // the mode the controls already have. Another value leaves all three objects as the scene
        // has them.
        switch (store.get_int(state::kMyControl)) {
            case 0:
                level::set_input_mode(vehicle::MobileInputMode::TouchScreen);
                touch->set_active(false);
                tilt->set_active(false);
                steering->set_active(true);
                break;
            case 1:
                touch->set_active(false);
                tilt->set_active(true);
                steering->set_active(false);
                break;
            case 2:
                touch->set_active(true);
                tilt->set_active(false);
                steering->set_active(false);
                break;
            default:
                break;
        }

        // The saved value is an "off" flag: exactly 1 disables the music's AudioSource and shows
        // `musicss`, while any other value enables the source and leaves `musicss` alone.
        if (store.get_int(state::kMusic) == 1) {
            level::set_audio_enabled(*seatt, false);
            musicss->set_active(true);
        } else {
            level::set_audio_enabled(*seatt, true);
        }

        // Also an "off" flag, but here any nonzero value counts: a saved 2 would silence the
        // engine and background sound, while a 2 under the music key leaves music on.
        if (store.get_int(state::kSound) != 0) {
            level::set_engine_sound(bus, 0, 0, 0, 0);
            bgsound->set_active(false);
        } else {
            level::set_engine_sound(bus, 0.85f, 0.5f, 1.75f, 0.05f);
        }

        // Other levels do not hide the button; they leave it in the state the scene gave it.
        if (level == 0) WatchSkip->set_active(true);
    });

    // The packages' own start-up: the driving camera behind the chosen bus, the minimap on the
    // bus's minimap camera, the route from its start point to the level's first destination.
    engine().run_step(*this, "minimap wiring", [&] {
        // The index is looked up again instead of being taken from the step above, so this step
        // needs nothing that one produced.
        const int bus = store.get_int(state::kCurrentPlayer);
        level::follow_with_driving_camera(*rcccam, *player[bus]);
        level::show_minimap_of(*player[bus]);
        // The start point goes by bus and the destination by level: bus 2 on level 4 is routed
        // from startpoint[2] to endpoints[4]. Both must be in place before start_route, which may
        // calculate the route at once.
        level::set_route_start(*startpoint[bus]);
        level::set_route_destination(*endpoints[level]);
        level::start_route();
    });
}

}  // namespace fb
