// The shipped scene files: each builds, every clip and controller they name exists, every button
// is bound, the menu's level and cross-promotion buttons match their operations, and the
// settings switches mark the chosen side as a player sees it.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/classes.h"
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

class SceneFiles : public testing::GameTest, public ::testing::WithParamInterface<const char*> {
  protected:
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
            for (auto* a : o.get_components<anim::Animator>()) {
                if (a->controller.empty()) {  // states listed in the scene
                    for (const auto& state : a->states)
                        EXPECT_NE(anim::ClipLibrary::global().find(state, error), nullptr)
                            << o.path() << ": " << error;
                    continue;
                }
                const anim::Controller* c =
                    anim::ClipLibrary::global().find_controller(a->controller, error);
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

class MenuSceneFile : public SceneFiles {};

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
    std::vector<std::string> ops;
    for (const auto& c : promo->children())
        if (auto* b = c->get_component<ui::Button>(); b && c->name() != "Close")
            ops.push_back(b->onClick.calls().at(0).op->name);
    std::vector<std::string> expected;
    for (const auto& e : menus::links().cross_promotion) expected.push_back(e.operation);
    EXPECT_EQ(ops, expected);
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
    bool shows_mark(const std::string& button_path) const {
        const ui::Layout layout = ui::Layout::compute(engine, {1280, 720});
        const GameObject* button = engine.find(button_path);
        const ui::Rect* area = button ? layout.rect_of(*button) : nullptr;
        if (!area) return false;
        const auto inside = [](const ui::Rect& outer, const ui::Rect& r) {
            return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
                   r.y + r.height <= outer.y + outer.height;
        };
        const auto& items = layout.draw_list();
        Color face;
        for (const auto& item : items)
            if (&item.graphic->game_object() == button) face = item.color;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto* image = dynamic_cast<const ui::Image*>(items[i].graphic);
            if (!image || &image->game_object() == button || items[i].color == face ||
                !inside(*area, items[i].rect))
                continue;
            bool covered = false;
            for (std::size_t j = i + 1; j < items.size() && !covered; ++j)
                covered = items[j].color.a >= 1 && inside(items[j].rect, items[i].rect);
            if (!covered) return true;
        }
        return false;
    }
    bool marked_on(const std::string& kind) const {
        return shows_mark("Canvas/Settings/" + kind + "On") &&
               !shows_mark("Canvas/Settings/" + kind + "Off");
    }
    bool marked_off(const std::string& kind) const {
        return shows_mark("Canvas/Settings/" + kind + "Off") &&
               !shows_mark("Canvas/Settings/" + kind + "On");
    }
};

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
