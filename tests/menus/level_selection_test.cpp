// The level selection: unlocking from the saved flags (gaps included), the highlight, and the
// delayed load of the gameplay scene.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/handle.h"

#include "platform/store/store.h"
#include "state/saved_keys.h"
#include "tests/menus/menu_scene.h"

namespace fb {
namespace {

using testing::CaseName;

class LevelSelectionTest : public testing::MenuTest {
  protected:
    LevelSelectionTest() { build_menu(); }
    int highlighted() const {
        int on = -1, count = 0;
        for (int i = 0; i < 10; ++i)
            if (highlights[i]->enabled()) on = i, ++count;
        return count == 1 ? on : -2;  // -2: not exactly one
    }
};

struct UnlockCase {
    const char* name;
    std::set<int> completed;
    std::set<int> unlocked;  // besides the first button
    int highlight;
};

class Unlocking : public LevelSelectionTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(Unlocking, EachCompletedLevelOpensExactlyTheNextButton) {
    for (int level : GetParam().completed) store.set_int(state::level_key(level), 1);
    frames(1);
    for (int i = 1; i < 10; ++i) {
        const bool open = GetParam().unlocked.count(i) > 0;
        EXPECT_EQ(level_buttons[i]->interactable, open) << "button " << i;
        EXPECT_EQ(locks[i]->active_self(), !open) << "lock " << i;
    }
    EXPECT_TRUE(level_buttons[0]->interactable);
    EXPECT_EQ(highlighted(), GetParam().highlight);
    EXPECT_EQ(levels->currentlevel, GetParam().highlight);
    EXPECT_TRUE(errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    LevelSelection, Unlocking,
    ::testing::Values(UnlockCase{"none", {}, {}, 0}, UnlockCase{"first", {0}, {1}, 1},
                      UnlockCase{"gap", {0, 2}, {1, 3}, 3},
                      UnlockCase{"only_a_later_one", {5}, {6}, 6},
                      UnlockCase{"last_flag_has_no_next_button", {9}, {}, 0},
                      UnlockCase{
                          "all", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9}),
    CaseName());

TEST_F(LevelSelectionTest, ALevelPressLoadsTheGameplaySceneSixSecondsLater) {
    frames(1);
    levels->Selectlevel(4);
    EXPECT_EQ(LevelSelection::Levelno, 4);
    EXPECT_TRUE(loading->active_self());
    EXPECT_EQ(highlighted(), 4);
    advance(5.9);
    EXPECT_EQ(loaded_marker("Gamescene"), nullptr);
    advance(0.2);
    EXPECT_NE(loaded_marker("Gamescene"), nullptr);
    EXPECT_EQ(LevelSelection::Levelno, 4);
}

TEST_F(LevelSelectionTest, TwoPressesWithinSixSecondsLoadOnceWithTheLevelPressedLast) {
    frames(1);
    levels->Selectlevel(2);
    advance(3);
    levels->Selectlevel(5);
    advance(3.1);  // the first press's six seconds are over
    ASSERT_NE(loaded_marker("Gamescene"), nullptr);
    EXPECT_EQ(LevelSelection::Levelno, 5);
    const Weak<GameObject> first_load = loaded_marker("Gamescene");
    advance(4);  // the second sequence ended with the menu scene: nothing loads again
    EXPECT_TRUE(first_load);
}

TEST_F(LevelSelectionTest, HidingThePanelBeforeSixSecondsCancelsTheLoad) {
    frames(1);
    levels->Selectlevel(1);
    advance(2);
    levels->game_object().set_active(false);
    advance(6);
    EXPECT_EQ(loaded_marker("Gamescene"), nullptr);
}

TEST_F(LevelSelectionTest, PagingForwardAndBack) {
    frames(1);
    levels->downs();
    EXPECT_TRUE(strip_anim->IsPlaying("Levelselections"));
    EXPECT_FALSE(forward_arrow->active_self());
    EXPECT_TRUE(back_arrow->active_self());
    levels->ups();
    EXPECT_TRUE(strip_anim->IsPlaying("Levelreverse"));
    advance(0.5);
    levels->rightt();  // within 1.5 s of ups: hidden now, shown again by the delayed call
    EXPECT_FALSE(back_arrow->active_self());
    EXPECT_TRUE(forward_arrow->active_self());
    advance(0.9);
    EXPECT_FALSE(back_arrow->active_self());
    advance(0.2);
    EXPECT_TRUE(back_arrow->active_self());
}

TEST_F(LevelSelectionTest, BackReturnsToTheBusSelectionWithTheStageShown) {
    frames(1);
    menu->play();
    garaje->selectCar();
    levels->backmainm();
    EXPECT_FALSE(level_panel_root->active_self());
    EXPECT_TRUE(panels[2]->active_self());
    EXPECT_TRUE(playbus->active_self());
    EXPECT_TRUE(garage->active_self());
}

}  // namespace
}  // namespace fb
