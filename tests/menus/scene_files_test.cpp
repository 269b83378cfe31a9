// The shipped scene files: each builds, every clip and controller they name exists, every button
// is bound, and the menu's level and cross-promotion buttons match their operations.
#include <gtest/gtest.h>

#include <functional>

#include "menus/links_config.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/ui/widgets.h"
#include "tests/menus/game_test_support.h"

namespace fb {
namespace {

class SceneFiles : public testing::GameTest, public ::testing::WithParamInterface<const char*> {
  protected:
    PreparedScene build(const std::string& name) {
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
                const anim::Controller* c =
                    anim::ClipLibrary::global().find_controller(a->controller, error);
                ASSERT_NE(c, nullptr) << error;
                for (const auto& state : c->states)
                    EXPECT_NE(anim::ClipLibrary::global().find(state, error), nullptr) << error;
            }
            if (auto* b = o.get_component<ui::Button>()) {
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

}  // namespace
}  // namespace fb
