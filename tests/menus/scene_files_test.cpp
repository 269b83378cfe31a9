// The shipped scene files: each builds, every clip and controller they name exists, every button
// is bound, the menu's level and cross-promotion buttons match their operations, and the
// settings switches mark the chosen side as a player sees it.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analytics/register.h"
#include "app/classes.h"
#include "menus/level_selection.h"
#include "menus/links_config.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "state/saved_keys.h"
#include "tests/menus/game_test_support.h"

namespace fb {
namespace {

// Checks the shipped JSON scenes at three depths. SceneFiles and MenuSceneFile build a
// PreparedScene and inspect its objects without loading it through the engine. MenuStartSound and
// LevelSelectionInTheMenu install the source in the engine, load MainMenu and run it frame by
// frame. SettingsSwitches goes on to compute the layout and works out which marks can be seen.
// Values that the menu's start depends on have to be in the store, or in LevelSelection::Levelno,
// before the scene is loaded.
class SceneFiles : public testing::GameTest, public ::testing::WithParamInterface<const char*> {
  protected:
    SceneFiles() { register_analytics_classes(); }  // the scenes carry the analytics bindings
    // When the scene cannot be built this records a failure and returns a scene without roots, so
    // a caller's loop over them does nothing. ADD_FAILURE is used because a fatal assertion cannot
    // stand in a function that returns a value.
    PreparedScene build(const std::string& name) {
        register_all_classes();  // the gameplay scene's classes as well as the menus'
        JsonSceneSource source(media::assets_dir());
        std::string error;
        auto scene = source.build(engine, name, error);
        if (!scene) ADD_FAILURE() << error;
        return scene ? std::move(*scene) : PreparedScene{};
    }
    static void walk(GameObject& o, const std::function<void(GameObject&)>& fn) {
        fn(o);
        for (const auto& c : o.children()) walk(*c, fn);
    }
};

TEST_P(SceneFiles, BuildWithEveryClipAndButtonInPlace) {
    PreparedScene scene = build(GetParam());
    for (auto& r : scene.roots) {
        walk(*r, [&](GameObject& o) {
            std::string error;
            for (auto* a : o.get_components<anim::Animation>())
                for (const auto& clip : a->clips)
                    EXPECT_NE(anim::ClipLibrary::global().find(clip, error), nullptr) << error;
            // An animator gets its states in one of two ways: listed in the scene when controller
            // is empty, otherwise through the named controller, whose states must resolve to clips
            // as well.
            for (auto* a : o.get_components<anim::Animator>()) {
                if (a->controller.empty()) {  // states listed in the scene
                    for (const auto& state : a->states)
                        EXPECT_NE(anim::ClipLibrary::global().find(state, error), nullptr)
                            << o.path() << ": " << error;
                    continue;
                }
                const anim::Controller* c =
                    anim::ClipLibrary::global().find_controller(a->controller, error);
                // Fatal because c is dereferenced next. Inside the lambda it ends the checks of
                // this object only, and the walk goes on to the next one.
                ASSERT_NE(c, nullptr) << error;
                for (const auto& state : c->states)
                    EXPECT_NE(anim::ClipLibrary::global().find(state, error), nullptr) << error;
            }
            // Held driving controls act while pressed, not on a click.
            const bool held = std::any_of(o.components().begin(), o.components().end(),
                                          [](const auto& c) {
                                              return c->class_name() == "DriveButton" ||
                                                     c->class_name() == "Pedal";
                                          });
            if (auto* b = o.get_component<ui::Button>(); b && !held) {
                EXPECT_FALSE(b->onClick.empty()) << o.path() << " is bound to nothing";
            }
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, SceneFiles, ::testing::Values("splash", "MainMenu", "Gamescene"));

// Reuses build for tests without a parameter. GetParam must not be called in them, since TEST_F
// supplies none.
class MenuSceneFile : public SceneFiles {};

// The buttons pass a zero-based index: the eighth child of the strip must call Selectlevel with 7.
// Only the first starts interactable, and only its Lock is hidden.
TEST_F(MenuSceneFile, LevelButtonsPassTheirIndexAndStartLockedButTheFirst) {
    PreparedScene scene = build("MainMenu");
    ASSERT_FALSE(scene.roots.empty());
    GameObject* canvas = nullptr;
    for (auto& r : scene.roots)
        if (r->name() == "Canvas") canvas = r.get();
    ASSERT_NE(canvas, nullptr);
    GameObject* strip = canvas->find_path("Levels/Panel/LevelPanel/Strip");
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->child_count(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        GameObject& b = strip->child(i);
        const auto* button = b.get_component<ui::Button>();
        ASSERT_EQ(button->onClick.calls().size(), 1u);
        const auto& call = button->onClick.calls()[0];
        EXPECT_EQ(call.op->name, "Selectlevel");
        EXPECT_EQ(call.arg, Value(static_cast<int>(i)));
        EXPECT_EQ(button->interactable, i == 0);
        EXPECT_EQ(b.child(1).name(), "Lock");
        EXPECT_EQ(b.child(1).active_self(), i != 0);
    }
    GameObject* promo = canvas->find_path("CrossPromotion");
    ASSERT_NE(promo, nullptr);
    // Whole lists are compared, so the number and order of the buttons must agree with the
    // configured entries too. Close is left out because it has no entry there, and at(0) throws on
    // an unbound button, which fails the test.
    std::vector<std::string> ops;
    for (const auto& c : promo->children())
        if (auto* b = c->get_component<ui::Button>(); b && c->name() != "Close")
            ops.push_back(b->onClick.calls().at(0).op->name);
    std::vector<std::string> expected;
    for (const auto& e : menus::links().cross_promotion) expected.push_back(e.operation);
    EXPECT_EQ(ops, expected);
}

// For sound and music 0 means on and 1 means off. Sound decides the volume and the background,
// music decides the clicks: SoundOff saves 1 and 0 and so expects volume 0, no background music
// and the click sounds still there.
struct SavedSoundCase {
    const char* name;
    int sound, music;
    float volume;
    bool background, clicks;
};

// GoogleTest finds this function through the namespace of the struct, so the two must stay
// together; without it the parameter would be printed as raw bytes.
void PrintTo(const SavedSoundCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuStartSound : public testing::GameTest,
                       public ::testing::WithParamInterface<SavedSoundCase> {
  protected:
    MenuStartSound() { register_analytics_classes(); }
};

// The saved sound and music govern the menu from its first frame, before the settings panel
// is ever opened, and the menu still opens on the home panel alone.
TEST_P(MenuStartSound, FollowsTheSavedSwitchesFromTheFirstFrame) {
    const SavedSoundCase c = GetParam();
    store.set_int(state::kSound, c.sound);
    store.set_int(state::kMusic, c.music);
    engine.set_scene_source(std::make_unique<JsonSceneSource>(media::assets_dir()));
    ASSERT_TRUE(engine.load_scene("MainMenu"));
    frames(1);
    EXPECT_FLOAT_EQ(engine.listener_volume(), c.volume);
    EXPECT_EQ(engine.find("Audio/BackgroundMusic")->active_self(), c.background);
    EXPECT_EQ(engine.find("Audio/ClickSounds")->active_self(), c.clicks);
    for (const char* hidden : {"Canvas/Settings", "Canvas/Exit", "Canvas/BusSelection"})
        EXPECT_FALSE(engine.find(hidden)->active_self()) << hidden;
    EXPECT_TRUE(engine.find("Canvas/Home")->active_self());
    EXPECT_EQ(errors(), std::vector<std::string>{});

    // Opening the settings later shows the same state without applying it again.
    engine.set_listener_volume(0.5f);
    // 0.5 is neither of the volumes 0 and 1 that the saved switches lead to, so it would be
    // overwritten if opening the panel applied the sound setting again.
    engine.find("Canvas/Home/Settings")->get_component<ui::Button>()->click();
    frames(1);
    EXPECT_TRUE(engine.find("Canvas/Settings")->active_self());
    EXPECT_FLOAT_EQ(engine.listener_volume(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Saved, MenuStartSound,
                         ::testing::Values(SavedSoundCase{"BothOn", 0, 0, 1, true, true},
                                           SavedSoundCase{"SoundOff", 1, 0, 0, false, true},
                                           SavedSoundCase{"MusicOff", 0, 1, 1, true, false},
                                           SavedSoundCase{"BothOff", 1, 1, 0, false, false}),
                         testing::CaseName{});

// The level selection in the shipped menu: it sits on the object the garage shows, so it
// unlocks when first shown and hiding it ends a pending level load; a menu start after level 7
// still reaches it.
class LevelSelectionInTheMenu : public testing::GameTest {
  protected:
    LevelSelectionInTheMenu() {
        register_all_classes();
        engine.set_scene_source(std::make_unique<JsonSceneSource>(media::assets_dir()));
    }
    void load_menu() {
        ASSERT_TRUE(engine.load_scene("MainMenu"));
        frames(1);
    }
    // click is called on the component directly, so the object and its parents are first checked
    // to be shown; otherwise a test could press what a player cannot reach. The frame afterwards
    // lets the click take effect.
    void press(const std::string& path) {
        GameObject* o = engine.find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->active_in_hierarchy()) << path << " is hidden";
        o->get_component<ui::Button>()->click();
        frames(1);
    }
    void open_levels() {
        press("Canvas/Home/Play");
        advance(2.6);  // the garage's buttons wake up
        press("Canvas/BusSelection/Select");
    }
    // Here n counts from 1 like the object names, while the saved level keys count from 0. The
    // menu must be loaded, because the found object is dereferenced at once.
    GameObject& level_button(int n) {
        return *engine.find("Canvas/Levels/Panel/LevelPanel/Strip/Level" + std::to_string(n));
    }
};

TEST_F(LevelSelectionInTheMenu, UnlocksWhenFirstShownNotWhenTheMenuLoads) {
    load_menu();
    EXPECT_FALSE(engine.find("Canvas/Levels")->active_self());
    // level_key(0) belongs to Level1, so it opens Level2 and leaves Level3 locked. Writing it
    // after the load tells the two moments apart, as an unlock done at menu load would have missed
    // it.
    store.set_int(state::level_key(0), 1);  // finished after the menu loaded
    open_levels();
    EXPECT_TRUE(level_button(2).get_component<ui::Button>()->interactable);
    EXPECT_FALSE(level_button(2).child(1).active_self());
    EXPECT_FALSE(level_button(3).get_component<ui::Button>()->interactable);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(LevelSelectionInTheMenu, BackWithinTheSixSecondsStopsTheLevelFromLoading) {
    load_menu();
    open_levels();
    press("Canvas/Levels/Panel/LevelPanel/Strip/Level1");
    EXPECT_TRUE(engine.find("Canvas/Levels/Loading")->active_in_hierarchy());
    // These 3 s and the 4 s below make 7 s since the press, longer than the six the load waits.
    // Still being in MainMenu then shows that the pending load was dropped.
    advance(3);
    press("Canvas/Levels/Panel/Back");
    EXPECT_TRUE(engine.find("Canvas/BusSelection")->active_self());
    advance(4);
    EXPECT_EQ(engine.active_scene_name(), "MainMenu");
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(LevelSelectionInTheMenu, AMenuStartAfterLevelSevenSwitchesTheMoreLevelsHintOn) {
    LevelSelection::Levelno = 7;
    load_menu();
    // Levelno has to be 7 while the start runs. It is cleared before the checks so that the static
    // does not reach later tests, since this fixture, unlike MenuTest, does not reset it.
    LevelSelection::Levelno = 0;
    EXPECT_TRUE(
        engine.find("Canvas/Levels/Panel/MoreLevels")->get_component<anim::Animator>()->enabled());
    EXPECT_EQ(store.get_int(state::kCoins), 1000);  // the rest of the menu's start ran too
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// The switch marks as a player sees them: a button shows a mark when an image of another colour
// than its face lies inside its rectangle and nothing opaque is drawn over that image.
class SettingsSwitches : public MenuSceneFile {
  protected:
    void open_settings() {
        engine.set_scene_source(std::make_unique<JsonSceneSource>(media::assets_dir()));
        engine.load_scene("MainMenu");
        frames(2);
        press("Canvas/Home/Settings");
    }
    void press(const std::string& path) {
        GameObject* o = engine.find(path);
        ASSERT_NE(o, nullptr) << path;
        o->get_component<ui::Button>()->click();
        frames(1);
    }
    // Judges by what is drawn and not by active flags. The layout is computed afresh on each call
    // for a 1280 by 720 screen, so it reflects the last press. A button that is not found or has
    // no rectangle counts as unmarked.
    bool shows_mark(const std::string& button_path) const {
        const ui::Layout layout = ui::Layout::compute(engine, {1280, 720});
        const GameObject* button = engine.find(button_path);
        const ui::Rect* area = button ? layout.rect_of(*button) : nullptr;
        if (!area) return false;
        // Touching edges count as inside, so an item of exactly the same size as the image covers
        // it.
        const auto inside = [](const ui::Rect& outer, const ui::Rect& r) {
            return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
                   r.y + r.height <= outer.y + outer.height;
        };
        const auto& items = layout.draw_list();
        // The button's own graphic gives the face colour. Images of that same colour are skipped
        // below, because they could not be told apart from the face.
        Color face;
        for (const auto& item : items)
            if (&item.graphic->game_object() == button) face = item.color;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto* image = dynamic_cast<const ui::Image*>(items[i].graphic);
            if (!image || &image->game_object() == button || items[i].color == face ||
                !inside(*area, items[i].rect))
                continue;
            // The button's own symbol is always there; only what comes and goes is a mark.
            if (image->sprite.rfind("icon_", 0) == 0) continue;
            // Later items are drawn over earlier ones, so only those after i can hide this image.
            // A single opaque item must enclose it whole: partial covers are not added up, and
            // alpha below 1 does not count.
            bool covered = false;
            for (std::size_t j = i + 1; j < items.size() && !covered; ++j)
                covered = items[j].color.a >= 1 && inside(items[j].rect, items[i].rect);
            if (!covered) return true;
        }
        return false;
    }
    // Asks for a mark on one side and none on the other, so marks on both sides or on neither make
    // marked_on and marked_off both false.
    bool marked_on(const std::string& kind) const {
        return shows_mark("Canvas/Settings/" + kind + "On") &&
               !shows_mark("Canvas/Settings/" + kind + "Off");
    }
    bool marked_off(const std::string& kind) const {
        return shows_mark("Canvas/Settings/" + kind + "Off") &&
               !shows_mark("Canvas/Settings/" + kind + "On");
    }
};

// With nothing saved both switches start on. Each is pressed off and on again, so the mark has to
// move both ways and not just appear once.
TEST_F(SettingsSwitches, MarkTheSideLastPressed) {
    open_settings();
    for (const std::string kind : {"Sound", "Music"}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(marked_on(kind));
        EXPECT_FALSE(marked_off(kind));
        press("Canvas/Settings/" + kind + "Off");
        EXPECT_FALSE(marked_on(kind));
        EXPECT_TRUE(marked_off(kind));
        press("Canvas/Settings/" + kind + "On");
        EXPECT_TRUE(marked_on(kind));
        EXPECT_FALSE(marked_off(kind));
    }
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(SettingsSwitches, MarkOnlyTheOffSideWhenSoundAndMusicWereSavedOff) {
    // Both values go in before open_settings, which loads the scene; no switch is pressed, so the
    // marks can come only from what was saved.
    store.set_int(state::kSound, 1);
    store.set_int(state::kMusic, 1);
    open_settings();
    for (const std::string kind : {"Sound", "Music"}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(marked_on(kind));
        EXPECT_TRUE(marked_off(kind));
    }
}

}  // namespace
}  // namespace fb
