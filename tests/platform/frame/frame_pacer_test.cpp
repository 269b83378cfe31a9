// The frame loop's pacing, on a virtual clock: frames start no faster than the cap, a slow
// frame is not made up for with a burst, and no cap means no waiting.
#include "platform/frame/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace fb {
namespace {

/// Runs `frames` frames of `work` seconds each through the pacer; the clock only moves by the
/// work and the waits. Returns every frame's start time.
std::vector<double> run(FramePacer& pacer, int frames, double work, double start = 0) {
    std::vector<double> starts;
    double now = start;
    if (start == 0) pacer.begin(0);
    for (int i = 0; i < frames; ++i) {
        starts.push_back(now);
        now += work;
        now += pacer.wait_after_frame(now);
    }
    return starts;
}

TEST(FramePacer, QuickFramesRunAtTheCap) {
    FramePacer pacer(60);
    const std::vector<double> starts = run(pacer, 601, 0.002);
    EXPECT_NEAR(starts.back() - starts.front(), 10.0, 1e-9);  // 600 frames in 10 s
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], 1.0 / 60, 1e-9);
}

TEST(FramePacer, FramesSlowerThanTheCapNeverWait) {
    FramePacer pacer(60);
    double now = 0;
    pacer.begin(0);
    for (int i = 0; i < 100; ++i) {
        now += 0.030;
        EXPECT_EQ(pacer.wait_after_frame(now), 0);
    }
}

TEST(FramePacer, AStallIsNotMadeUpForWithABurst) {
    FramePacer pacer(60);
    double now = 0;
    pacer.begin(0);
    for (int i = 0; i < 10; ++i) now += 0.001 + pacer.wait_after_frame(now + 0.001);
    now += 1.0;  // one frame stalls for a second (loading, a dragged window)
    now += pacer.wait_after_frame(now);
    const double after_stall = now;
    const std::vector<double> starts = run(pacer, 61, 0.001, after_stall);
    EXPECT_NEAR(starts.back() - starts.front(), 1.0, 1.0 / 60 + 1e-9);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - starts[i - 1], 1.0 / 60 - 1e-9);
}

TEST(FramePacer, ALittleLatenessIsCaughtUpOnTheSchedule) {
    FramePacer pacer(50);
    double now = 0;
    pacer.begin(0);
    now += 0.001 + pacer.wait_after_frame(0.001);  // next frame at 0.020
    EXPECT_NEAR(now, 0.020, 1e-12);
    now += 0.025;  // this frame runs 5 ms past its slot
    EXPECT_EQ(pacer.wait_after_frame(now), 0);
    EXPECT_NEAR(pacer.wait_after_frame(now + 0.001), 0.060 - (now + 0.001), 1e-12);
}

TEST(FramePacer, NoCapNeverWaits) {
    for (double cap : {0.0, -5.0}) {
        FramePacer pacer(cap);
        EXPECT_EQ(pacer.cap_fps(), 0);
        const std::vector<double> starts = run(pacer, 100, 0.001);
        EXPECT_NEAR(starts.back(), 0.099, 1e-9);
    }
}

}  // namespace
}  // namespace fb
