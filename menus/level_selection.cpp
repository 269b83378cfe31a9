/*
 * Derives the usable level buttons from stored per-level flags and carries a press through to the
 * gameplay scene. start walks the flags once and leaves one button highlighted. Selectlevel keeps
 * the index in the static Levelno, which outlives the scene change, then starts the sequence that
 * shows the overlay, waits and loads. backmainm reverses the panel switch made by
 * Garaje::selectCar.
 */
#include "menus/level_selection.h"

#include <string>

#include "menus/garaje.h"
#include "menus/main_menu.h"
#include "menus/scene_access.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"
#include "state/saved_keys.h"

namespace fb {

using menus::component_of;
using menus::required;

void LevelSelection::describe(ClassBuilder<LevelSelection>& c) {
    c.field("Loading", &LevelSelection::Loading);
    c.field("levelpanel", &LevelSelection::levelpanel);
    c.field("anaimpanle1", &LevelSelection::anaimpanle1);
    c.field("left", &LevelSelection::left);
    c.field("anim", &LevelSelection::anim);
    c.field("levelbutton", &LevelSelection::levelbutton);
    c.field("currentlevel", &LevelSelection::currentlevel);
    c.op("Selectlevel", &LevelSelection::Selectlevel);
    c.op("glowselected", &LevelSelection::glowselected);
    c.op("downs", &LevelSelection::downs);
    c.op("rightt", &LevelSelection::rightt);
    c.op("ups", &LevelSelection::ups);
    c.op("delay", &LevelSelection::delay);
    c.op("backmainm", &LevelSelection::backmainm);
}

void LevelSelection::awake() {
    instacne = this;
}

void LevelSelection::set_highlight(int index, bool on) {
    component_of<anim::Animator>(*levelbutton[index], "Animator").set_enabled(on);
}

void LevelSelection::start() {
    KeyValueStore& store = engine().store();
    const int count = levelbutton.length();
    // A flag of 1 at level i opens button i + 1. With levels 0 and 1 done out of five, the loop
    // opens buttons 1 and 2 and ends with currentlevel at 2.
    for (int i = 0; i < count; ++i) {
        // Switches off the highlight at the old position before currentlevel may move; the line
        // after the loop lights the final one.
        set_highlight(currentlevel, false);
        if (store.get_int(state::level_key(i)) != 1) continue;
        // The last level has no next button: the highlight stays where it is.
        if (i + 1 >= count) continue;
        GameObject& next = *levelbutton[i + 1];
        component_of<ui::Button>(next, "Button").interactable = true;
        next.child(1).set_active(false);
        currentlevel = i + 1;
    }
    set_highlight(currentlevel, true);
}

void LevelSelection::Selectlevel(int Level) {
    Levelno = Level;
    // The sequence waits before it loads the scene, so the highlight still moves to the pressed
    // button while the overlay is up.
    start_sequence(loading());
    glowselected(Levelno);
}

Sequence LevelSelection::loading() {
    Loading->set_active(true);
    co_await wait_seconds(6);
    engine().load_scene("Gamescene");
}

void LevelSelection::glowselected(int num) {
    engine().log().debug("nnnnnn" + std::to_string(num));
    // Clears every button, since an earlier press may have lit one other than currentlevel.
    for (int i = 0; i < levelbutton.length(); ++i) set_highlight(i, false);
    set_highlight(num, true);
}

void LevelSelection::play_panel_clip(const char* clip) {
    component_of<anim::Animation>(*levelpanel, "Animation").Play(clip);
}

void LevelSelection::downs() {
    play_panel_clip("Levelselections");
    anaimpanle1->set_active(false);
    left->set_active(true);
}

void LevelSelection::rightt() {
    anaimpanle1->set_active(true);
    left->set_active(false);
    play_panel_clip("Levelreverse");
}

// Plays the same clip as rightt, but leaves anaimpanle1 alone and shows left 1.5 s later through
// delay.
void LevelSelection::ups() {
    play_panel_clip("Levelreverse");
    invoke("delay", 1.5);
}

void LevelSelection::delay() {
    left->set_active(true);
}

void LevelSelection::backmainm() {
    // If the garage is missing, this throws before any panel has changed.
    required(Garaje::instance, "Garaje.instance").levelselection->set_active(false);
    MainMenu& menu = required(MainMenu::instance, "MainMenu.instance");
    menu.Pannels[2]->set_active(true);
    menu.playbus->set_active(true);
}

}  // namespace fb
