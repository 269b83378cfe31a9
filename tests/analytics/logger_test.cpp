// The event log file: its line format, a message with a line break written as it is, the
// IsActivated switch, and LogSettings switching it and creating the file.
#include <gmock/gmock.h>

#include <regex>

#include "tests/analytics/analytics_test_support.h"

namespace fb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LoggerTest : public testing::AnalyticsTest {};

// The group captures the message. The source name is part of the pattern, and "." matches no line
// break, so a message of two lines has to be checked line by line.
const std::regex kLine(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\]FbAnalytics - (.*))");

TEST_F(LoggerTest, TheFirstLineCreatesTheFileInTheLineFormat) {
    ASSERT_FALSE(std::filesystem::exists(log_path()));
    Logger::Log(engine, "FbAnalytics", "Enabling data collection.");
    Logger::Log(engine, "FbAnalytics", "two\nlines");
    const auto lines = lines_of(log_path());
    // Two calls make three lines: the second message spills over, and its rest carries no time or
    // source, so it is compared as plain text.
    ASSERT_EQ(lines.size(), 3u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, kLine)) << lines[0];
    EXPECT_EQ(m[1], "Enabling data collection.");
    ASSERT_TRUE(std::regex_match(lines[1], m, kLine)) << lines[1];
    EXPECT_EQ(m[1], "two");
    EXPECT_EQ(lines[2], "lines");  // the message's own line break, unchanged
}

// Here the component is passed instead of a name. kLine spells out FbAnalytics, so a match proves
// the source was taken from the class.
TEST_F(LoggerTest, TheSourceIsTheCallersDescribedClass) {
    FbAnalytics& a = attach<FbAnalytics>(root("FbAnalytics"));
    Logger::Log(a, "from the component");
    const auto lines = lines_of(log_path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], kLine)) << lines[0];
}

TEST_F(LoggerTest, SwitchedOffItNeitherCreatesNorTouchesTheFile) {
    Logger::IsActivated = false;
    Logger::Log(engine, "FbAnalytics", "quiet");
    EXPECT_FALSE(std::filesystem::exists(log_path()));
}

TEST_F(LoggerTest, AFileThatCannotBeOpenedIsReportedToTheCaller) {
    // A directory standing at the log's path makes opening it as a file fail.
    std::filesystem::create_directory(log_path());
    EXPECT_THROW(Logger::Log(engine, "FbAnalytics", "lost"), std::runtime_error);
}

TEST_F(LoggerTest, LogSettingsSetsTheSwitchAndCreatesAnEmptyFile) {
    // The callback sets the field early enough for LogSettings to carry it into the static switch.
    attach<LogSettings>(root("LogSettings"), [](LogSettings& s) { s.isActive = false; });
    EXPECT_FALSE(Logger::IsActivated);
    ASSERT_TRUE(std::filesystem::exists(log_path()));
    EXPECT_THAT(lines_of(log_path()), IsEmpty());
    Logger::Log(engine, "FbAnalytics", "quiet");
    EXPECT_THAT(lines_of(log_path()), IsEmpty());

    attach<LogSettings>(root("LogSettings again"));  // isActive true: on again, file kept
    EXPECT_TRUE(Logger::IsActivated);
    Logger::Log(engine, "FbAnalytics", "heard");
    // One line, not two: the message logged while the switch was off was not kept for later.
    EXPECT_EQ(lines_of(log_path()).size(), 1u);
}

}  // namespace
}  // namespace fb
