// The local analytics service: the dependency answer on the main thread after its latency, the
// collection switch, events arriving in order and written as JSON lines by the worker, and a
// file that cannot be written or a missing data folder.
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/analytics/analytics_service.h"

namespace fb::analytics {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Exercises the analytics service from logged event to file line, on an engine stepped by hand.
// Events are logged on the test's thread, turn up in received() some frames later and are also
// appended to a file in the data folder, so tests advance before reading either. Collection has to
// be switched on first, since events logged before that are dropped. Helpers read back the file
// and the log's errors. Tests without a fixture cover an engine with no data folder and the names
// of the dependency states.
class AnalyticsServiceTest : public ::testing::Test {
  protected:
    AnalyticsServiceTest() {
        // The process id separates test programs running side by side, and the counter separates
        // fixtures within one program.
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("farebox-service-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine.set_data_dir(dir.string());
    }
    ~AnalyticsServiceTest() override {
        // The overload taking an error code does not throw on a failed delete; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    AnalyticsService& service() { return engine.service<AnalyticsService>(); }
    void advance(double seconds) {
        const double end = engine.real_time() + seconds - 1e-9;
        while (engine.real_time() < end) engine.step(1.0 / 60);
    }
    // Parses each line on its own, so a line cut short or two events run together would throw
    // here. A missing file gives an empty list. ordered_json keeps the keys in written order,
    // which the params comparison relies on.
    std::vector<nlohmann::ordered_json> file_lines() const {
        std::vector<nlohmann::ordered_json> out;
        std::ifstream in(dir / "analytics-events.jsonl");
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& e : engine.log().entries())
            if (e.level == Log::Level::Error) out.push_back(e.text);
        return out;
    }

    std::filesystem::path dir;
    Engine engine;
};

TEST_F(AnalyticsServiceTest, TheDependencyAnswerComesOnTheMainThreadAfterItsLatency) {
    GameObject& owner = engine.create_object("FbAnalytics");
    std::vector<DependencyStatus> answers;
    std::thread::id answered_on;
    // settings() gives access to the live settings, so this takes effect without a setter and has
    // to come before the check starts.
    service().settings().dependency_status = DependencyStatus::UnavailablePermission;
    service().check_and_fix_dependencies(Weak<GameObject>(&owner), [&](DependencyStatus s) {
        answers.push_back(s);
        answered_on = std::this_thread::get_id();
    });
    // Nothing at 0.25 s and one answer by 0.35 s, so the latency must lie between the two.
    advance(0.25);
    EXPECT_THAT(answers, IsEmpty());
    advance(0.1);
    EXPECT_THAT(answers, ElementsAre(DependencyStatus::UnavailablePermission));
    EXPECT_EQ(answered_on, std::this_thread::get_id());
}

TEST_F(AnalyticsServiceTest, WithCollectionOffNothingIsHeldOrSent) {
    service().log_event("MainMenu_Screen_Opened");
    advance(0.5);
    EXPECT_THAT(service().received(), IsEmpty());
    // The event is counted although it is not kept, and no file is created for it.
    EXPECT_EQ(service().dropped_while_disabled(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "analytics-events.jsonl"));
    service().set_analytics_collection_enabled(true);
    advance(0.5);
    EXPECT_THAT(service().received(), IsEmpty());  // the dropped one never comes back
}

TEST_F(AnalyticsServiceTest, EventsArriveInOrderAndEachIsOneJsonLine) {
    service().set_analytics_collection_enabled(true);
    service().log_event(kEventLogin);
    service().log_event(kEventLevelUp, {{"level", std::int64_t{5}},
                                        {"character", std::string("mrspoon")},
                                        {"hit_accuracy", 3.14}});
    // log_event just hands the event over; nothing counts as received until frames have run.
    EXPECT_THAT(service().received(), IsEmpty());  // on their way
    advance(0.1);
    ASSERT_EQ(service().received().size(), 2u);
    const auto lines = file_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "login");
    EXPECT_EQ(lines[0]["seq"], 1);
    EXPECT_EQ(lines[1]["name"], "level_up");
    EXPECT_EQ(lines[1]["seq"], 2);
    // dump() writes no spaces and keeps the order in which the parameters were logged, so this
    // checks names, types and order in one string.
    EXPECT_EQ(lines[1]["params"].dump(),
              R"({"level":5,"character":"mrspoon","hit_accuracy":3.14})");
    EXPECT_TRUE(errors().empty());
}

TEST_F(AnalyticsServiceTest, AFileThatCannotBeWrittenIsReportedOnceAndEventsStillArrive) {
    // A directory with the file's name makes opening it for writing fail, even for a user whom
    // file permissions would not stop.
    std::filesystem::create_directory(dir / "analytics-events.jsonl");
    service().set_analytics_collection_enabled(true);
    service().log_event("first");
    service().log_event("second");
    advance(0.2);
    EXPECT_EQ(service().received().size(), 2u);
    // Two events, one error: the failure is not repeated per event, and delivery does not depend
    // on the file.
    EXPECT_THAT(errors(), ElementsAre(HasSubstr("analytics: cannot append to")));
}

// No data folder is set here. Ten frames are about 0.17 s, enough for both events to arrive.
TEST(AnalyticsServiceNoFolderTest, EventsStillArriveWithOneWarning) {
    Engine engine;
    auto& service = engine.service<AnalyticsService>();
    service.set_analytics_collection_enabled(true);
    service.log_event("first");
    service.log_event("second");
    for (int i = 0; i < 10; ++i) engine.step(1.0 / 60);
    EXPECT_EQ(service.received().size(), 2u);
    int warnings = 0;
    // Adds 1 for each warning of whatever text, so an unrelated warning would fail the test too.
    for (const auto& e : engine.log().entries()) warnings += e.level == Log::Level::Warning;
    EXPECT_EQ(warnings, 1);
}

TEST(DependencyStatusTest, NamesRoundTripAndUnknownNamesAreRefused) {
    for (auto s : {DependencyStatus::Available, DependencyStatus::UnavailableMissing,
                   DependencyStatus::UnavailableOther})
        EXPECT_EQ(parse_dependency_status(dependency_status_name(s)), s);
    // Names must match exactly: lower case is refused, and so is an empty name.
    EXPECT_EQ(parse_dependency_status("available"), std::nullopt);
    EXPECT_EQ(parse_dependency_status(""), std::nullopt);
}

}  // namespace
}  // namespace fb::analytics
