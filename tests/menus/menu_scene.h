// A small menu scene built in code for the menu tests: the four panels, the garage with three
// buses, ten level buttons, the home bus with its spinning parts. Every reference the menu
// classes need is filled in; tests change the pieces they look at.
#pragma once

#include <array>
#include <string>

#include "behaviours/moving_props.h"
#include "menus/garaje.h"
#include "menus/level_selection.h"
#include "menus/main_menu.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/ui/widgets.h"
#include "tests/menus/game_test_support.h"

namespace fb::testing {

// Assembles a complete menu scene in code, so that menu tests need no scene file, and keeps
// pointers to its pieces for them to inspect. build_menu creates the plain objects first and
// attaches Garaje, LevelSelection and MainMenu once the objects they refer to exist. restart_menu
// leaves that scene and builds another, which replaces every pointer held here. The constructor
// clears LevelSelection::Levelno because it is static and would otherwise carry a value over from
// an earlier test.
class MenuTest : public GameTest {
  protected:
    MenuTest() { LevelSelection::Levelno = 0; }

    /// Builds the menu scene's objects in the current scene; their start runs in the next frame.
    void build_menu() {
        // The index matters: MainMenu::Pannels is filled in this order, and the tests address
        // settings, exit, bus selection and home as 0 to 3. Only home starts shown.
        for (int i = 0; i < 4; ++i) {
            static const char* names[] = {"SettingsPanel", "ExitPanel", "BusSelectionPanel",
                                          "HomePanel"};
            panels[i] = &root(names[i]);
            panels[i]->set_active(i == 3);
        }
        garage = &root("Garage");
        garage->set_active(false);
        playbus = &root("PlayBus");
        playbus->set_active(false);
        home_bus = &root("HomeBus");
        // spinning reads these parts by child index, so nothing else may be added under HomeBus
        // ahead of them.
        for (int i = 0; i < 3; ++i) attach<rotate>(child(*home_bus, "Part" + std::to_string(i)));
        hand = &root("Hand");
        hand->set_active(false);

        // Row i holds the clips of bus i. Tests compare the names letter by letter, as when
        // buswhiteforward1 is expected from bus 0, so the uneven spelling has to stay.
        static const std::array<std::vector<std::string>, 3> clips = {{
            {"buswhiteforward1", "buswhiteforward2", "buswhitereverse1", "buswhitereverse3"},
            {"Busgarage1", "busgreenforward", "busgreenrevers", "busgreenreverse"},
            {"REDBUSFORWARD1", "REDBUSFORWARD2", "BUSREDRERVERS2", "BUSREFREVERSE1"},
        }};
        for (int i = 0; i < 3; ++i) {
            cars[i] = &child(*garage, "Bus" + std::to_string(i));
            car_anim[i] = &attach<anim::Animation>(*cars[i], [&](anim::Animation& a) {
                for (const auto& c : clips[i]) a.clips.push_back(c);
            });
        }
        left = &button(root("Left"));
        right = &button(root("Right"));
        select = &root("Select");
        select_button = &button(*select);
        purchase = &root("Purchase");
        purchase->set_active(false);
        warning = &root("PurchaseWarning");
        warning->set_active(false);
        coins_text = &attach<ui::Text>(root("Coins"));
        price_text = &attach<ui::Text>(root("Price"));
        level_panel_root = &root("LevelSelectionPanel");
        level_panel_root->set_active(false);

        // The same Select object fills both selectBtn and selectssss. The coin text is handed to
        // Garaje alone and not to MainMenu, although the menu tests read it after each payment.
        garaje = &attach<Garaje>(root("GarajeManager"), [&](Garaje& g) {
            for (auto* c : cars) g.Cars.push_back(c);
            g.selectBtn = select;
            g.purchaseBtn = purchase;
            g.purchaseWarning = warning;
            g.coin_collect = coins_text;
            g.Text1 = price_text;
            g.levelselection = level_panel_root;
            g.left = &left->game_object();
            g.right = &right->game_object();
            g.selectssss = select;
        });

        loading = &root("Loading");
        loading->set_active(false);
        level_strip = &root("LevelStrip");
        strip_anim = &attach<anim::Animation>(*level_strip, [](anim::Animation& a) {
            a.clips.push_back("Levelselections");
            a.clips.push_back("Levelreverse");
        });
        forward_arrow = &root("Next");
        back_arrow = &root("Prev");
        back_arrow->set_active(false);
        more_levels = &root("MoreLevels");
        more_levels_anim = &attach<anim::Animator>(*more_levels, [](anim::Animator& a) {
            a.states.push_back("MoreLevelsPulse");
            a.set_enabled(false);
        });
        // Only Level1 starts open: its button is interactable and its lock hidden, and the other
        // nine are the reverse. Label is added before Lock so that Lock is child 1, the place it
        // also has in the shipped scene.
        for (int i = 0; i < 10; ++i) {
            GameObject& b = root("Level" + std::to_string(i + 1));
            level_buttons[i] = &button(b);
            level_buttons[i]->interactable = i == 0;
            highlights[i] = &attach<anim::Animator>(b, [](anim::Animator& a) {
                a.states.push_back("LevelHighlight");
                a.set_enabled(false);
            });
            child(b, "Label");
            locks[i] = &child(b, "Lock");
            locks[i]->set_active(i != 0);
        }
        levels = &attach<LevelSelection>(root("LevelSelection"), [&](LevelSelection& l) {
            l.Loading = loading;
            l.levelpanel = level_strip;
            l.anaimpanle1 = forward_arrow;
            l.left = back_arrow;
            l.anim = more_levels;
            for (auto* b : level_buttons) l.levelbutton.push_back(&b->game_object());
        });

        menu = &attach<MainMenu>(root("Menu"), [&](MainMenu& m) {
            for (auto* p : panels) m.Pannels.push_back(p);
            m.garage = garage;
            m.playbus = playbus;
            m.bus = home_bus;
            m.HAND = hand;
        });
    }

    /// Ends the current scene and builds the menu again, as a new start of the app would.
    void restart_menu() {
        // The order matters: the scene is changed and a frame run before building, so that the new
        // objects go into the new scene, and the second frame runs their start. The store is not
        // touched, so coins and flags carry over.
        engine.load_scene("Gamescene");
        frames(1);
        build_menu();
        frames(1);
    }

    ui::Button& button(GameObject& o) { return attach<ui::Button>(o); }
    // Needs build_menu to have run, since that is where each part gets the rotate whose enabled
    // flag is read here.
    bool spinning(int part) const {
        return home_bus->child(part).get_component<rotate>()->enabled();
    }
    // Gives an empty string when the bus has played nothing, so a comparison fails instead of
    // reading the back of an empty list.
    std::string last_clip(int car) const {
        const auto& plays = car_anim[car]->plays();
        return plays.empty() ? "" : plays.back().clip;
    }

    // These point into the scene and own nothing. They are null before build_menu, and a copy that
    // a test takes is out of date after restart_menu.
    std::array<GameObject*, 4> panels{};
    GameObject *garage = nullptr, *playbus = nullptr, *home_bus = nullptr, *hand = nullptr;
    std::array<GameObject*, 3> cars{};
    std::array<anim::Animation*, 3> car_anim{};
    ui::Button *left = nullptr, *right = nullptr, *select_button = nullptr;
    GameObject *select = nullptr, *purchase = nullptr, *warning = nullptr;
    ui::Text *coins_text = nullptr, *price_text = nullptr;
    GameObject* level_panel_root = nullptr;
    GameObject *loading = nullptr, *level_strip = nullptr, *forward_arrow = nullptr,
               *back_arrow = nullptr, *more_levels = nullptr;
    anim::Animation* strip_anim = nullptr;
    anim::Animator* more_levels_anim = nullptr;
    std::array<ui::Button*, 10> level_buttons{};
    std::array<anim::Animator*, 10> highlights{};
    std::array<GameObject*, 10> locks{};
    Garaje* garaje = nullptr;
    LevelSelection* levels = nullptr;
    MainMenu* menu = nullptr;
};

}  // namespace fb::testing
