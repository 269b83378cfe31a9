// The frame-time figures: fps and the 99th percentile over the kept seconds, the overlay line
// and the per-frame JSON lines of --frame-stats.
#include "platform/frame/frame_stats.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace fb {
namespace {

TEST(FrameStats, FiguresOverTheKeptSeconds) {
    FrameStats stats(1.0);
    EXPECT_EQ(stats.fps(), 0);
    EXPECT_EQ(stats.overlay_line(), "0 fps  0.0 ms  p99 0.0 ms  0 draws");
    for (int i = 0; i < 600; ++i) stats.add(1.0 / 60, 40);  // ten seconds: only the last is kept
    EXPECT_NEAR(stats.fps(), 60, 1e-6);
    EXPECT_NEAR(stats.p99_ms(), 1000.0 / 60, 1e-9);
    EXPECT_EQ(stats.overlay_line(), "60 fps  16.7 ms  p99 16.7 ms  40 draws");
    EXPECT_EQ(stats.frames(), 600u);
}

TEST(FrameStats, ThePercentileSeesTheRareSlowFrame) {
    FrameStats stats(10.0);
    for (int i = 0; i < 98; ++i) stats.add(0.010, 1);
    stats.add(0.050, 1);
    stats.add(0.010, 1);
    EXPECT_NEAR(stats.p99_ms(), 10, 1e-9);  // one slow frame in 100 is the 1 % left out
    stats.add(0.050, 1);
    EXPECT_NEAR(stats.p99_ms(), 50, 1e-9);  // two in 101 are not
}

TEST(FrameStats, WritesOneJsonLinePerFrame) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("farebox-frame-stats-" + std::to_string(getpid()) + ".jsonl");
    {
        FrameStats stats;
        ASSERT_TRUE(stats.write_to(file.string()));
        stats.add(0.016, 12);
        stats.add(0.0205, 3);
    }
    std::ifstream in(file);
    std::string first, second, none;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, R"({"frame":1,"ms":16.000,"draw_calls":12})");
    EXPECT_EQ(second, R"({"frame":2,"ms":20.500,"draw_calls":3})");
    EXPECT_FALSE(std::getline(in, none));
    std::filesystem::remove(file);
    EXPECT_FALSE(FrameStats().write_to("/nonexistent-folder/stats.jsonl"));
}

}  // namespace
}  // namespace fb
