// The main menu: the starting grant, the panel set, the timed presentation, the outside links
// and the app-open ad hook.
#include <gtest/gtest.h>

#include "menus/app_open_ads.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"
#include "tests/menus/menu_scene.h"

namespace fb {
namespace {

using testing::CaseName;

// Runs the menu classes against the scene that build_menu puts together and reads the outcome from
// the store, the engine and the scene's own objects. The constructor only builds; the menu's start
// waits for the first frames(1), so a test can still change the time scale,
// LevelSelection::Levelno or the published ad service before it. Timed behaviour is then stepped
// with advance, and restart_menu plays a further app start on the same store.
class MainMenuTest : public testing::MenuTest {
  protected:
    MainMenuTest() { build_menu(); }
};

TEST_F(MainMenuTest, FirstStartPaysTheGrantAndShowsItInTheGarage) {
    frames(1);
    EXPECT_EQ(store.get_int(state::kCoins), 1000);
    EXPECT_EQ(coins_text->text, "1000");
    EXPECT_EQ(engine.sleep_timeout(), SleepTimeout::NeverSleep);
}

// A start pays 1000 as long as play has not written 1 to kStart: two starts give 2000, and the two
// after play add nothing.
TEST_F(MainMenuTest, EveryStartPaysUntilPlayIsPressedOnce) {
    frames(1);
    restart_menu();
    EXPECT_EQ(store.get_int(state::kCoins), 2000);
    EXPECT_EQ(coins_text->text, "2000");
    menu->play();
    EXPECT_EQ(store.get_int(state::kStart), 1);
    restart_menu();
    restart_menu();
    EXPECT_EQ(store.get_int(state::kCoins), 2000);
}

struct LevelnoCase {
    const char* name;
    int levelno;
    bool animator_on;
};

class LevelnoAtStart : public MainMenuTest, public ::testing::WithParamInterface<LevelnoCase> {};

// Levelno is set before the first frame because the start decides about the animator. The cases
// sit on both sides of the limit: 6 leaves it off, 7 turns it on.
TEST_P(LevelnoAtStart, AboveSixSwitchesTheLevelSelectionAnimatorOn) {
    LevelSelection::Levelno = GetParam().levelno;
    frames(1);
    EXPECT_EQ(more_levels_anim->enabled(), GetParam().animator_on);
    EXPECT_TRUE(errors().empty());
}

INSTANTIATE_TEST_SUITE_P(MainMenu, LevelnoAtStart,
                         ::testing::Values(LevelnoCase{"app_start", 0, false},
                                           LevelnoCase{"six", 6, false},
                                           LevelnoCase{"seven", 7, true},
                                           LevelnoCase{"last", 9, true}),
                         CaseName());

// The checks bracket two moments: after about 16.9 s the parts still turn and after 17.1 s they
// have stopped; after 20.9 s they are still at rest and after 21.1 s they turn again.
TEST_F(MainMenuTest, BusPartsStopAtSeventeenSecondsAndSpinFourSecondsLater) {
    engine.set_time_scale(0);  // left paused by gameplay: the menu's start sets it back to 1
    frames(1);
    EXPECT_EQ(engine.time_scale(), 1.0f);
    advance(16.9);
    EXPECT_TRUE(spinning(0) && spinning(1) && spinning(2));
    advance(0.2);
    EXPECT_FALSE(spinning(0) || spinning(1) || spinning(2));
    advance(3.8);
    EXPECT_FALSE(spinning(0));
    advance(0.2);
    EXPECT_TRUE(spinning(0) && spinning(1) && spinning(2));
}

TEST_F(MainMenuTest, TheHandHintAppearsAfterTwoPointOneSeconds) {
    frames(1);
    advance(2.0);
    EXPECT_FALSE(hand->active_self());
    advance(0.15);
    EXPECT_TRUE(hand->active_self());
}

// The operations are called on the menu by name, in order. The flags in visible follow the index
// order of panels: settings, exit, bus selection, home.
struct PanelCase {
    const char* name;
    std::vector<const char*> ops;
    std::array<bool, 4> visible;
    bool stage;  // garage and bus presentation shown
};

class PanelMoves : public MainMenuTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelMoves, LeaveExactlyTheExpectedPanelsShown) {
    frames(1);
    for (const char* op : GetParam().ops) call(*menu, op);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panels[i]->active_self(), GetParam().visible[i]) << "panel " << i;
    EXPECT_EQ(garage->active_self(), GetParam().stage);
    EXPECT_EQ(playbus->active_self(), GetParam().stage);
}

// ExitButton lays the exit panel over the home panel, which stays shown, whereas settings and play
// replace it. Of these cases only play brings out the garage and the bus.
INSTANTIATE_TEST_SUITE_P(
    MainMenu, PanelMoves,
    ::testing::Values(
        PanelCase{"opens_in_home", {}, {false, false, false, true}, false},
        PanelCase{"settings", {"SettingButton"}, {true, false, false, false}, false},
        PanelCase{
            "settings_back", {"SettingButton", "SettingBACK"}, {false, false, false, true}, false},
        PanelCase{"exit_over_home", {"ExitButton"}, {false, true, false, true}, false},
        PanelCase{"exit_then_no", {"ExitButton", "No"}, {false, false, false, true}, false},
        PanelCase{"play", {"play"}, {false, false, true, false}, true}),
    CaseName());

TEST_F(MainMenuTest, YesQuits) {
    frames(1);
    menu->ExitButton();
    menu->yes();
    EXPECT_TRUE(engine.quit_requested());
}

// Play locks the browse and select buttons for about two and a half seconds: they are still locked
// 2.4 s later and free again at 2.6 s.
TEST_F(MainMenuTest, PlayDrivesTheWhiteBusInAndLocksTheBrowseButtons) {
    frames(1);
    menu->play();
    EXPECT_EQ(last_clip(0), "buswhiteforward1");
    advance(2.4);
    EXPECT_FALSE(left->interactable || right->interactable || select_button->interactable);
    advance(0.2);
    EXPECT_TRUE(left->interactable && right->interactable && select_button->interactable);
}

// The name is also the operation called on the menu, so it must be spelled exactly as the menu
// spells it.
struct LinkCase {
    const char* name;
    const char* url;
};

class Links : public MainMenuTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, OpenTheConfiguredAddress) {
    frames(1);
    call(*menu, GetParam().name);
    ASSERT_EQ(engine.opened_urls().size(), 1u);
    EXPECT_EQ(engine.opened_urls()[0], GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, Links,
    ::testing::Values(
        LinkCase{"rateus",
                 "https://apps.farebox-store.example/store/apps/details?id=com.farebox.citybus"},
        LinkCase{"Moregames",
                 "https://apps.farebox-store.example/store/apps/developer?id=Farebox%20Games"},
        LinkCase{"taxiadd",
                 "https://apps.farebox-store.example/store/apps/details?id=com.farebox.citytaxi"},
        LinkCase{"privacypolicy", "https://farebox-games.example/privacy-policy.html"}),
    CaseName());

// The start's 1000 and two rewards of 1000 make 3000 coins. watchvidoadd pays its 1000 into
// kTotalCash instead, so the coins and their text stay at 3000.
TEST_F(MainMenuTest, VideoRewardsPayCoinsOrTotalCash) {
    frames(1);
    menu->MainMneuReward();
    menu->MainMneuReward();
    EXPECT_EQ(store.get_int(state::kCoins), 3000);
    EXPECT_EQ(coins_text->text, "3000");
    menu->watchvidoadd();
    EXPECT_EQ(store.get_int(state::kTotalCash), 1000);
    EXPECT_EQ(store.get_int(state::kCoins), 3000);
    EXPECT_EQ(coins_text->text, "3000");
}

class FakeAds : public Behaviour, public menus::AppOpenAds {
  public:
    void ShowAdIfAvailable() override { ++shown; }
    int shown = 0;
};

TEST_F(MainMenuTest, AskesThePublishedAdServiceForAnAppOpenAdAtEveryStart) {
    ClassRegistry::global().add<FakeAds>("FakeAdsForMenuTest");
    GameObject& keeper = root("Ads");
    // restart_menu loads another scene, so the ad object has to outlive scene changes to be asked
    // again at the second start.
    engine.dont_destroy_on_load(keeper);
    FakeAds& ads = attach<FakeAds>(keeper);
    menus::publish_app_open_ads(ads, ads);
    frames(1);
    restart_menu();
    EXPECT_EQ(ads.shown, 2);
    engine.destroy(keeper);
    restart_menu();  // the service is gone: the menu skips the ad and still starts
    // Three starts at 1000 each: the last one still paid its grant without the service.
    EXPECT_EQ(store.get_int(state::kCoins), 3000);
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace fb
