// FbAnalytics: one instance per run, the dependency check and its answer on the main thread,
// collection only after the privacy policy is accepted, the queue drained one name per 0.1 s of
// real time (paused or not), the extra standard events, and a log file that cannot be written.
#include <gmock/gmock.h>

#include "tests/analytics/analytics_test_support.h"

namespace fb {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using analytics::DependencyStatus;

// Checks how analytics starts up, queues event names and sends them to a local service. A
// dependency check is started when the component is attached, and its answer arrives in a later
// frame; sending then waits for the stored privacy acceptance and begins with a login event. Tests
// therefore set the store and the service settings before attaching, run time forward, and compare
// the received events, the remaining queue, the error log and the event log file.
class FbAnalyticsTest : public testing::AnalyticsTest {};

TEST_F(FbAnalyticsTest, AReturningPlayerStartsOnTheAnswerAndSendsTheLoginEventFirst) {
    store.set_text(state::kGameStarter, state::kGameStarterAccepted);
    FbAnalytics& a = attach<FbAnalytics>(root("FbAnalytics"));
    EXPECT_FALSE(a.InitSuccessful);  // the answer comes in a later frame
    frames(1);
    EXPECT_FALSE(a.InitSuccessful);
    // Half a second is ample for the answer to arrive, whereas the single frame above was too
    // short.
    advance(0.5);
    EXPECT_TRUE(a.InitSuccessful);
    EXPECT_EQ(a.dependencyStatus, DependencyStatus::Available);
    EXPECT_TRUE(service().collection_enabled());
    EXPECT_THAT(names(), ElementsAre("login"));
    a.LogEvent("MainMenu_Screen_Opened");  // ready: sent at once, the queue held just this one
    EXPECT_THAT(a.logEvents, IsEmpty());
    advance(0.1);
    EXPECT_THAT(names(), ElementsAre("login", "MainMenu_Screen_Opened"));
}

TEST_F(FbAnalyticsTest, NothingIsCollectedBeforeThePlayerAcceptsThePrivacyPolicy) {
    FbAnalytics& a = attach<FbAnalytics>(root("FbAnalytics"));
    advance(2);
    EXPECT_EQ(a.dependencyStatus, DependencyStatus::Available);
    EXPECT_TRUE(a.waiting_for_consent());
    EXPECT_FALSE(a.InitSuccessful);
    EXPECT_FALSE(service().collection_enabled());
    EXPECT_THAT(names(), IsEmpty());
    // Nothing may reach the disk either, so the service's own event file must not exist yet.
    EXPECT_FALSE(std::filesystem::exists(data_dir / "analytics-events.jsonl"));

    // Even a direct send is dropped by the service while collection is off.
    a.AnalyticsScore();
    advance(0.5);
    EXPECT_THAT(names(), IsEmpty());

    store.set_text(state::kGameStarter, "True");  // not the accepted value
    advance(0.5);
    EXPECT_FALSE(a.InitSuccessful);
    // The same instance notices the acceptance while running; no new object or second start is
    // needed.
    store.set_text(state::kGameStarter, state::kGameStarterAccepted);
    advance(0.5);
    EXPECT_TRUE(a.InitSuccessful);
    // Only the login arrives: the score sent before acceptance was dropped for good, not held back
    // for later.
    EXPECT_THAT(names(), ElementsAre("login"));
}

struct PacingCase {
    const char* name;
    // Zero pauses game time; the expected spacing is the same, which shows that the queue is paced
    // by real time.
    float time_scale;
};

class QueuePacing : public FbAnalyticsTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(QueuePacing, NamesQueuedBeforeTheAnswerLeaveInOrderOnePerTenthOfARealSecond) {
    service().settings().send_seconds = 0;  // arrival marks the frame of sending
    store.set_text(state::kGameStarter, state::kGameStarterAccepted);
    engine.set_time_scale(GetParam().time_scale);
    FbAnalytics& a = attach<FbAnalytics>(root("FbAnalytics"));
    // Logged before any frame has run, so all three must wait in the queue for the dependency
    // answer.
    a.LogEvent("first");
    a.LogEvent("second");
    a.LogEvent("third");
    EXPECT_THAT(a.logEvents, ElementsAre("first", "second", "third"));
    // Twenty steps of 0.05 s. The login and three names need 0.3 s from first to last, which
    // leaves the rest for the answer to arrive.
    for (int i = 0; i < 20; ++i) engine.step(0.05);  // one second of real time

    const auto events = service().received();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].name, "login");
    EXPECT_EQ(events[1].name, "first");
    EXPECT_EQ(events[2].name, "second");
    EXPECT_EQ(events[3].name, "third");
    // Starts at 1 because each event is compared with the one before it. A gap of 0.1 s is two
    // steps of 0.05 s, and the tolerance absorbs floating-point error. The first gap shows that
    // the first of several queued names also waits its turn after the login.
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_NEAR(events[i].received_at - events[i - 1].received_at, 0.1, 1e-9) << i;
    EXPECT_THAT(a.logEvents, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(PlayingOrPaused, QueuePacing,
                         ::testing::Values(PacingCase{"Playing", 1}, PacingCase{"Paused", 0}),
                         testing::CaseName{});

TEST_F(FbAnalyticsTest, OneNameQueuedBeforeTheAnswerGoesRightAfterTheLogin) {
    service().settings().send_seconds = 0;
    store.set_text(state::kGameStarter, state::kGameStarterAccepted);
    FbAnalytics& a = attach<FbAnalytics>(root("FbAnalytics"));
    a.LogEvent("early");
    advance(0.5);
    const auto events = service().received();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "early");
    // Equal times mean the same frame: a name that is alone in the queue leaves at once, while
    // with three queued the first one follows the login by 0.1 s.
    EXPECT_DOUBLE_EQ(events[1].received_at, events[0].received_at);
}

struct UnavailableCase {
    const char* name;
    DependencyStatus status;
    // The full error text expected for this status; it is matched exactly, not as a substring.
    const char* line;
};

class UnavailableDependency : public FbAnalyticsTest,
                              public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(UnavailableDependency, LogsTheExactErrorOnceAndOnlyQueues) {
    service().settings().dependency_status = GetParam().status;
    store.set_text(state::kGameStarter, state::kGameStarterAccepted);
    FbAnalytics& a = attach<FbAnalytics>(root("FbAnalytics"));
    advance(1);
    // A single expected element also checks that nothing else was logged as an error.
    EXPECT_THAT(errors(), ElementsAre(GetParam().line));
    a.LogEvent("MainMenu_Screen_Opened");
    advance(1);
    EXPECT_FALSE(a.InitSuccessful);
    // The name stays in the queue because initialization never succeeded. The file still gets its
    // line, so writing to the log does not depend on sending.
    EXPECT_THAT(a.logEvents, ElementsAre("MainMenu_Screen_Opened"));
    EXPECT_THAT(names(), IsEmpty());
    EXPECT_THAT(lines_of(log_path()),
                ElementsAre(HasSubstr("FbAnalytics - MainMenu_Screen_Opened")));
    // Counted again after another second and another event, to show that the error is not
    // repeated.
    EXPECT_EQ(errors().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, UnavailableDependency,
    ::testing::Values(
        UnavailableCase{"Missing", DependencyStatus::UnavailableMissing,
                        "Could not resolve all Firebase dependencies: UnavailableMissing"},
        UnavailableCase{"UpdateRequired", DependencyStatus::UnavailableUpdaterequired,
                        "Could not resolve all Firebase dependencies: UnavailableUpdaterequired"},
        UnavailableCase{"Other", DependencyStatus::UnavailableOther,
                        "Could not resolve all Firebase dependencies: UnavailableOther"}),
    testing::CaseName{});

TEST_F(FbAnalyticsTest, TheFirstStaysAndADuplicateGoesBeforeStartingACheck) {
    FbAnalytics& first = attach<FbAnalytics>(root("FbAnalytics"));
    // The first instance's check is already pending, so the duplicate is judged by whether this
    // number grows.
    const std::size_t checks_in_flight = service().in_flight();
    GameObject& later = root("FbAnalytics (later scene)");
    attach<FbAnalytics>(later);
    EXPECT_EQ(service().in_flight(), checks_in_flight);  // the duplicate started nothing
    EXPECT_EQ(FbAnalytics::Instance(engine), &first);
    frames(1);
    EXPECT_EQ(engine.find("FbAnalytics (later scene)"), nullptr);
    EXPECT_EQ(FbAnalytics::Instance(engine), &first);
    EXPECT_TRUE(errors().empty());
}

TEST_F(FbAnalyticsTest, AnAnswerForAGoneInstanceIsDroppedWithOneLine) {
    FbAnalytics& a = attach<FbAnalytics>(root("FbAnalytics"));
    // Destroyed before a frame has run, so the pending answer finds its owner gone.
    engine.destroy(a.game_object());
    advance(1);
    EXPECT_TRUE(engine.log().contains(
        "posted work dropped, its owner is gone: analytics dependency result"));
    EXPECT_TRUE(errors().empty());
}

TEST_F(FbAnalyticsTest, InstanceMakesOneNamedAfterTheClassThatSurvivesSceneLoads) {
    // No instance exists yet, so this call creates one; the second call must return the same
    // pointer.
    FbAnalytics* made = FbAnalytics::Instance(engine);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->game_object().name(), "FbAnalytics");
    EXPECT_EQ(FbAnalytics::Instance(engine), made);
    engine.load_scene("MainMenu");
    frames(1);
    EXPECT_EQ(FbAnalytics::Instance(engine), made);
    EXPECT_NE(engine.find("FbAnalytics"), nullptr);
}

TEST_F(FbAnalyticsTest, TheExtraEventsCarryTheirParametersInOrder) {
    FbAnalytics& a = started_analytics();
    a.AnalyticsProgress();
    a.AnalyticsScore();
    a.AnalyticsGroupJoin();
    a.AnalyticsLevelUp();
    a.LogEvent("custom", "coins", 30);
    a.ResetAnalyticsData();
    advance(0.2);
    using P = analytics::Parameter;
    const auto events = service().received();
    // The login plus the five events sent above. The reset is not an event and is checked through
    // its own counter.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[1], (analytics::Event{"progress", {P{"percent", 0.4}}}));
    EXPECT_EQ(events[2], (analytics::Event{"post_score", {P{"score", std::int64_t{42}}}}));
    EXPECT_EQ(events[3],
              (analytics::Event{"join_group", {P{"group_id", std::string("spoon_welders")}}}));
    EXPECT_EQ(events[4], (analytics::Event{
                             "level_up",
                             {P{"level", std::int64_t{5}}, P{"character", std::string("mrspoon")},
                              P{"hit_accuracy", 3.14}}}));
    // The int 30 passed to LogEvent arrives as a 64-bit integer, so the expected parameter has to
    // be built with that type to compare equal.
    EXPECT_EQ(events[5], (analytics::Event{"custom", {P{"coins", std::int64_t{30}}}}));
    EXPECT_EQ(service().resets(), 1);
    // The whole file is matched, so it also shows that the custom event with a parameter writes no
    // line, unlike the plain LogEvent overload.
    EXPECT_THAT(lines_of(log_path()), ElementsAre(HasSubstr(" - Enabling data collection."),
                                                  HasSubstr(" - Set user properties."),
                                                  HasSubstr(" - Logging a login event."),
                                                  HasSubstr(" - Logging a progress event."),
                                                  HasSubstr(" - Logging a post-score event."),
                                                  HasSubstr(" - Logging a group join event."),
                                                  HasSubstr(" - Logging a level up event."),
                                                  HasSubstr(" - Reset analytics data.")));
}

TEST_F(FbAnalyticsTest, WithIsLogEnabledOffNothingIsWrittenAndSendingGoesOn) {
    FbAnalytics& a = started_analytics();
    // Start-up has already written its lines, so the file is compared with this snapshot and not
    // with an empty one.
    const auto before = lines_of(log_path());
    a.IsLogEnabled = false;
    a.LogEvent("MainMenu_Screen_Opened");
    a.AnalyticsScore();
    advance(0.2);
    EXPECT_EQ(lines_of(log_path()), before);
    EXPECT_THAT(names(), ElementsAre("login", "MainMenu_Screen_Opened", "post_score"));
}

TEST_F(FbAnalyticsTest, InTheEditorEachNameAlsoGoesToTheDebugLog) {
    FbAnalytics& a = started_analytics();
    // Sent while the editor flag is off; the same instance then sees the flag change, so it is
    // read at each call and not stored at start-up.
    a.LogEvent("outside the editor");
    engine.device().is_editor = true;
    a.LogEvent("inside the editor");
    EXPECT_FALSE(engine.log().contains("outside the editor"));
    EXPECT_TRUE(engine.log().contains("inside the editor"));
}

TEST_F(FbAnalyticsTest, AnUnwritableLogGivesOneErrorAndTheEventAndTheRestOfTheButtonGoOn) {
    FbAnalytics& a = started_analytics();
    // Start-up created the file, so it has to be removed before a folder can take its name and
    // make every later open fail.
    std::filesystem::remove(log_path());
    std::filesystem::create_directory(log_path());  // EventLog.txt is now a folder

    GameObject& listener_object = root("FireBaseListener");
    FireBaseListener& listener = attach<FireBaseListener>(listener_object);
    GameObject& next_panel = root("Garage");
    next_panel.set_active(false);
    // A button: the analytics event, then showing the next panel.
    ActionList click;
    // The analytics action is added first, so if a failed log write stopped the list, the panel
    // would stay hidden.
    click.add({Weak<LiveObject>(&listener), listener.class_info()->find_op("carSelectionOpen"),
               Value(), "Play: carSelectionOpen"});
    click.add({Weak<LiveObject>(&next_panel),
               ClassRegistry::global().game_object_class().find_op("SetActive"), Value(true),
               "Play: SetActive"});
    // Two clicks send two events but must leave a single error, which shows that the failure is
    // reported once and not on each write.
    click.run();
    click.run();
    advance(0.2);

    EXPECT_TRUE(next_panel.active_self());
    EXPECT_THAT(names(),
                ElementsAre("login", "CarSelection_Screen_Opened", "CarSelection_Screen_Opened"));
    EXPECT_THAT(a.logEvents, IsEmpty());
    EXPECT_THAT(errors(), ElementsAre(HasSubstr("FbAnalytics: cannot open the event log")));
}

}  // namespace
}  // namespace fb
