// FireBaseListener: the 22 event names at the first and last level and in modes 0 and 2, the
// level number taken each time the reporter becomes active, and nothing sent (then or later)
// before FbAnalytics has started.
#include <gmock/gmock.h>

#include "tests/analytics/analytics_test_support.h"

namespace fb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// An operation and its event name, with {L} for the level number and {M} for the mode.
struct NameCase {
    const char* op;
    // A pattern without a placeholder passes through expand unchanged, so the same event name is
    // then expected in both rounds of the test.
    const char* pattern;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase; failure messages then show the operation instead of raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.op;
}

// Takes the pattern by value because it is edited in place. With level 10, "_Level_{L}_Started"
// becomes "_Level_10_Started".
std::string expand(std::string pattern, int level, int mode) {
    // Replaces the first occurrence of each key, if there is one. The length 3 used in the
    // replacement fits both keys, so a longer key would need its own length.
    for (auto [key, value] : {std::pair{"{L}", level}, std::pair{"{M}", mode}})
        if (auto at = pattern.find(key); at != std::string::npos)
            pattern.replace(at, 3, std::to_string(value));
    return pattern;
}

class EventNames : public testing::AnalyticsTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(EventNames, AtLevelsOneAndTenInModesZeroAndTwo) {
    // Has to come before the events are called: one that arrives before start-up is dropped, as a
    // later test shows.
    started_analytics();
    struct Where {
        int levelno, selectmode;
    };
    // The round with mode 0 has to come first: it counts on the test having stored no mode yet,
    // and what the second round stores is not taken back.
    for (const Where where : {Where{0, 0}, Where{9, 2}}) {
        // Set before the listener is attached, because it copies the number when it becomes
        // active.
        LevelSelection::Levelno = where.levelno;
        if (where.selectmode) store.set_int(state::kSelectMode, where.selectmode);
        GameObject& object = root("FireBaseListener");
        FireBaseListener& listener = attach<FireBaseListener>(object);
        // Levelno counts from 0 and the reported level from 1: 0 gives 1, and 9 gives 10.
        EXPECT_EQ(listener.currentLevelIndex, where.levelno + 1);
        call(listener, GetParam().op);
        advance(0.1);
        // Stops here when nothing was sent, since back() on an empty list is undefined.
        ASSERT_FALSE(names().empty());
        // Compares the last name only: "login" and, in the second round, the first round's event
        // come before it.
        EXPECT_EQ(names().back(), expand(GetParam().pattern, where.levelno + 1, where.selectmode))
            << "Levelno " << where.levelno << ", selectmode " << where.selectmode;
        // The next round attaches a new listener, which takes its level number afresh.
        engine.destroy(object);
    }
}

// Event names are compared exactly, uneven capitals and the colon in "_Level_:{L}_closed"
// included. The operation doubles as the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, EventNames,
    ::testing::Values(NameCase{"UserConsent_Panel_Opened", "UserConsent_Panel_Opened"},
                      NameCase{"UserConsent_Panel_Closed", "UserConsent_Panel_Closed"},
                      NameCase{"UserConsentYes_BtnClick", "UserConsent_Panel_Yes_BtnClick"},
                      NameCase{"UserConsentNo_BtnClick", "UserConsent_Panel_No_BtnClick"},
                      NameCase{"MenuScreenOpen", "MainMenu_Screen_Opened"},
                      NameCase{"MenuScreenClose", "MainMenu_Screen_Closed"},
                      NameCase{"Exit_Panel_Opened", "MainMenu_Exit_Panel_Opened"},
                      NameCase{"Exit_Panel_Closed", "MainMenu_Exit_Panel_Closed"},
                      NameCase{"carSelectionOpen", "CarSelection_Screen_Opened"},
                      NameCase{"carSelectionclose", "CarSelection_Screen_closed"},
                      NameCase{"ModeSelectionOpen", "ModeSelection_Screen_Opened"},
                      NameCase{"ModeSelectionClose", "ModeSelection_Screen_Closed"},
                      NameCase{"LevelSelectionOpen", "Mode_{M}_LevelSelection_Screen_Opened"},
                      NameCase{"LevelSelectionClose", "Mode_{M}_LevelSelection_Screen_Closed"},
                      NameCase{"GamePlay_Scene_Opened", "_Level_{L}_Started"},
                      NameCase{"GamePlay_Scene_Closed", "_Level_:{L}_closed"},
                      NameCase{"Pause_Panel_Opened", "_Level_{L}_Paused"},
                      NameCase{"Pause_Panel_Closed", "_Level_{L}_Paused_Closed"},
                      NameCase{"LevelComplete_Panel_Opened", "_Level_{L}_Complete"},
                      NameCase{"LevelComplete_Panel_Closed", "_Level_{L}_Complete_Panel_Close"},
                      NameCase{"LevelFailed_Panel_Opened", "_Level_{L}_Failed"},
                      NameCase{"LevelFailed_Panel_Closed", "_Level_{L}_Fail_Panel_Close"}),
    [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.op); });

class ListenerTest : public testing::AnalyticsTest {};

TEST_F(ListenerTest, TheLevelNumberIsTakenEachTimeTheReporterBecomesActive) {
    started_analytics();
    LevelSelection::Levelno = 2;
    GameObject& object = root("FireBaseListener");
    FireBaseListener& listener = attach<FireBaseListener>(object);
    EXPECT_EQ(FireBaseListener::Instance.get(), &listener);
    LevelSelection::Levelno = 5;  // changed while it stays active: the old number stays
    listener.LevelComplete_Panel_Opened();
    // Switching the object off and on makes the listener read Levelno again: it now holds 5, so
    // the second event carries 6, while the first still carried 3 from the value 2.
    object.set_active(false);
    object.set_active(true);
    listener.LevelComplete_Panel_Opened();
    advance(0.1);
    EXPECT_THAT(names(), ElementsAre("login", "_Level_3_Complete", "_Level_6_Complete"));
}

TEST_F(ListenerTest, BeforeStartUpAnEventIsDroppedAndNeverSentLater) {
    // This stored value lets FbAnalytics start later, as the "login" below shows, so the lost
    // event is down to its timing alone.
    store.set_text(state::kGameStarter, state::kGameStarterAccepted);
    FbAnalytics& a = attach<FbAnalytics>(root("FbAnalytics"));
    FireBaseListener& listener = attach<FireBaseListener>(root("FireBaseListener"));
    // No time has passed since both components were attached, so start-up is still to come.
    listener.MenuScreenOpen();
    EXPECT_THAT(a.logEvents, IsEmpty());
    // Twice the time the next test allows for start-up, so an event kept back for later would show
    // up.
    advance(1);
    EXPECT_THAT(names(), ElementsAre("login"));
    EXPECT_TRUE(lines_of(log_path()).size() == 3u);  // start-up lines only
}

TEST_F(ListenerTest, AskingForTheServiceMakesFbAnalyticsWhenTheSceneHasNone) {
    store.set_text(state::kGameStarter, state::kGameStarterAccepted);
    FireBaseListener& listener = attach<FireBaseListener>(root("FireBaseListener"));
    listener.MenuScreenOpen();  // dropped, but FbAnalytics now exists and starts
    EXPECT_NE(engine.find("FbAnalytics"), nullptr);
    advance(0.5);
    // The same call now goes through. The name appears once in the result, which shows that the
    // first call was not sent late.
    listener.MenuScreenOpen();
    advance(0.1);
    EXPECT_THAT(names(), ElementsAre("login", "MainMenu_Screen_Opened"));
}

}  // namespace
}  // namespace fb
