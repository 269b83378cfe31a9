// The engine's services: seeded random numbers, the log (queries, lines since, echo), the
// main-thread executor fed from other threads, and the order of a frame's phases.
#include <gmock/gmock.h>

#include <set>
#include <stdexcept>
#include <thread>

#include "tests/platform/core/core_test_support.h"

namespace fb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Calls the random and log services directly, and checks the executor and the frame by stepping an
// engine and looking at what ran. Where a worker thread posts work it is joined before the step,
// so the queue is settled when the frame begins. The frame-order tests let probes, fixed steps and
// posted work write into one journal, whose order is then the order of the phases. Failures thrown
// inside a phase are read back from the log, since step does not pass them on.
struct RangeCase {
    int min, max;
};

class RandomRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RandomRange, IsHalfOpenAndGivesMinWhenTheRangeIsEmpty) {
    const RangeCase c = GetParam();
    Engine e;
    // A fixed seed makes the draws repeatable, so the check that every value turns up cannot fail
    // by chance on some runs only.
    e.seed_random(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = e.random_range(c.min, c.max);
        seen.insert(v);
        // Covers equal and reversed bounds: {3, 3} always gives 3, and {7, 2} gives 7, not the
        // smaller number.
        if (c.max <= c.min) {
            ASSERT_EQ(v, c.min);
        } else {
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
        }
    }
    // Widened before subtracting, because the full int range has a width of 4294967295, which
    // would overflow an int.
    const long long width = static_cast<long long>(c.max) - c.min;
    if (width > 0 && width <= 10) {
        // Small ranges: every value turns up, the max never does.
        EXPECT_EQ(static_cast<long long>(seen.size()), width);
    }
}

// The lowest int is written as a subtraction because the literal 2147483648 does not fit in an
// int.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomRange,
                         ::testing::Values(RangeCase{0, 10}, RangeCase{5, 6}, RangeCase{-5, 5},
                                           RangeCase{3, 3}, RangeCase{7, 2},
                                           RangeCase{0, 2147483647},
                                           RangeCase{-2147483647 - 1, 2147483647}));

TEST(RandomTest, TheSameSeedGivesTheSameNumbers) {
    Engine a, b;
    a.seed_random(7);
    b.seed_random(7);
    std::vector<int> from_a, from_b;
    // The draws alternate between the engines, so a generator shared by both would split one
    // series between them and the lists would differ.
    for (int i = 0; i < 50; ++i) {
        from_a.push_back(a.random_range(0, 1000));
        from_b.push_back(b.random_range(0, 1000));
    }
    EXPECT_EQ(from_a, from_b);
    const float f = a.random_range(1.5f, 2.5f);
    EXPECT_GE(f, 1.5f);
    // The upper bound is allowed here, unlike in the int version, which never gives its max.
    EXPECT_LE(f, 2.5f);
    EXPECT_EQ(a.random_range(3.0f, 1.0f), 3.0f);
}

TEST(LogTest, KeepsLinesWithTheirFrameAndAnswersQueries) {
    Engine e;
    e.log().debug("before any frame");
    e.step(0.1);
    e.step(0.1);
    // The mark is the serial the next line will get, so since(mark) starts with the warning and
    // leaves out the earlier line.
    const std::uint64_t mark = e.log().next_serial();
    e.log().warning("coins low");
    e.log().error("field \"Cars\": index 4 is out of range");

    EXPECT_TRUE(e.log().contains("coins low"));
    EXPECT_FALSE(e.log().contains("coins high"));
    EXPECT_EQ(e.log().count_errors(), 1u);
    const auto recent = e.log().since(mark);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].level, Log::Level::Warning);
    EXPECT_EQ(recent[0].frame, 2u);
    EXPECT_EQ(recent[1].text, "field \"Cars\": index 4 is out of range");
    // Written before the first step, so it carries frame 0.
    EXPECT_EQ(e.log().entries().front().frame, 0u);
    EXPECT_THAT(e.log().since(e.log().next_serial()), IsEmpty());
    EXPECT_STREQ(Log::level_name(Log::Level::Error), "error");
}

TEST(LogTest, TheFirstErrorSinceAMarkSaysWhyACallFailed) {
    Log log;
    log.error("an older failure");
    const std::uint64_t mark = log.next_serial();
    // An error older than the mark does not count; with none after it the answer is null.
    EXPECT_EQ(log.first_error_since(mark), nullptr);
    log.warning("a warning is not the reason");
    log.error("scene \"Town\" failed to load");
    log.error("a later failure");
    const Log::Entry* why = log.first_error_since(mark);
    ASSERT_NE(why, nullptr);
    // The warning is passed over and the earlier of the two new errors is given.
    EXPECT_EQ(why->text, "scene \"Town\" failed to load");
}

TEST(LogTest, EchoesToStandardErrorOnlyWhenAsked) {
    Log log;
    ::testing::internal::CaptureStderr();
    // Logged before set_echo is ever called, so its absence from the output shows that echo starts
    // off.
    log.debug("quiet line");
    log.set_echo(true);
    log.error("loud line");
    log.set_echo(false);
    log.warning("quiet again");
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(out, HasSubstr("loud line"));
    // Both lines that must stay silent contain "quiet", so one search covers them.
    EXPECT_THAT(out, ::testing::Not(HasSubstr("quiet")));
    // Echo affects only the output; the log keeps every line either way.
    EXPECT_EQ(log.entries().size(), 3u);
}

TEST(ExecutorTest, WorkFromAnotherThreadRunsDuringALaterFrameOnTheMainThread) {
    Engine e;
    const std::thread::id main_id = std::this_thread::get_id();
    struct Seen {
        std::thread::id ran_on;
        std::uint64_t frame = 0;
        bool in_frame = false;
        int runs = 0;
    };
    // Shared with the posted work, which outlives the thread that posted it.
    auto seen = std::make_shared<Seen>();
    std::thread::id worker_id;
    std::thread worker([&e, &worker_id, seen] {
        worker_id = std::this_thread::get_id();
        e.executor().post([&e, seen] {
            seen->ran_on = std::this_thread::get_id();
            seen->frame = e.frame_count();
            seen->in_frame = e.in_frame();
            ++seen->runs;
            // Work posted while the queue runs waits for the next frame.
            e.executor().post([seen] { ++seen->runs; });
        });
    });
    // After the join, worker_id can be read without a race and the work is sure to be in the
    // queue.
    worker.join();
    EXPECT_EQ(seen->runs, 0);  // never inside the posting thread
    EXPECT_EQ(e.executor().pending(), 1u);

    e.step(1.0 / 60);
    // Still 1, although the work posted a second piece while the queue was running; that one
    // brings the count to 2 in the next frame.
    EXPECT_EQ(seen->runs, 1);
    EXPECT_EQ(seen->ran_on, main_id);
    EXPECT_NE(seen->ran_on, worker_id);
    EXPECT_EQ(seen->frame, 1u);
    EXPECT_TRUE(seen->in_frame);
    e.step(1.0 / 60);
    EXPECT_EQ(seen->runs, 2);
}

TEST(ExecutorTest, FailingWorkIsLoggedAndTheRestRuns) {
    Engine e;
    int ran = 0;
    // Posted first, so the counter below rises only if the queue goes on past the failure.
    e.executor().post([] { throw std::runtime_error("ad network said no"); });
    e.executor().post([&ran] { ++ran; });
    e.step(0.1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(e.log().contains("posted work: ad network said no"));
}

using FrameOrderTest = CoreTest;

TEST_F(FrameOrderTest, PostedWorkStartsFixedStepsUpdatesSequencesLateUpdatesThenDestruction) {
    // Fixed steps run in game time: two 0.02 s steps in a 0.04 s frame.
    engine.add_fixed_step([](double dt) {
        // Adding 0.5 before the cast rounds to the nearest millisecond; a product slightly under
        // 20 would otherwise be cut to 19.
        journal().push_back("fixed " + std::to_string(static_cast<int>(dt * 1000 + 0.5)) + " ms");
    });
    Probe& p = probe("P", [](Probe& self) {
        self.on_late_update = [](Probe& me) {
            // Asked for in late update, the last phase before destruction, so the disable and
            // destroy lines must close this same frame.
            if (me.engine().frame_count() == 2) me.engine().destroy(me.game_object());
        };
    });
    // The first note is written here, before any frame. Of the five asked for only three appear,
    // because the owner is destroyed at the end of frame 2.
    p.start_sequence(p.NoteEachFrame(5));
    for (int frame = 1; frame <= 2; ++frame) {
        engine.executor().post([] { journal().push_back("posted work"); });
        frames(1, 0.04);
    }
    EXPECT_THAT(journal(),
                ElementsAre("P.awake", "P.on_enable", "P.sequence 1",  //
                            "posted work", "P.start", "fixed 20 ms", "fixed 20 ms", "P.update",
                            "P.sequence 2", "P.late_update",  //
                            "posted work", "fixed 20 ms", "fixed 20 ms", "P.update", "P.sequence 3",
                            "P.late_update", "P.on_disable", "P.on_destroy"));
}

TEST_F(FrameOrderTest, AnErrorInAFixedStepIsLoggedAndEveryLaterFrameStillRuns) {
    int calls = 0;
    engine.add_fixed_step([&calls](double) {
        // Only the first call throws; frames of 0.02 s hold one fixed step each, so three frames
        // make three calls.
        if (++calls == 1) throw std::runtime_error("contact handler failed");
    });
    Probe& p = probe("P");
    int updates = 0;
    p.on_update = [&updates](Probe&) { ++updates; };
    frames(3, 0.02);
    // If the failure left this flag set, every later step would be refused as a frame inside a
    // frame.
    EXPECT_FALSE(engine.in_frame());
    EXPECT_EQ(engine.frame_count(), 3u);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(updates, 3);  // the failing frame went on to its per-frame steps
    EXPECT_THAT(errors(), ElementsAre(HasSubstr("fixed step: contact handler failed")));
}

TEST_F(FrameOrderTest, AFrameAskedForInsideAFrameIsRefused) {
    probe("P", [](Probe& p) { p.on_update = [](Probe& self) { self.engine().step(1.0); }; });
    frames(1);
    EXPECT_EQ(engine.frame_count(), 1u);
    // Only the outer frame's 1/60 s is counted; the refused step added none of its 1.0 s.
    EXPECT_NEAR(engine.real_time(), 1.0 / 60, 1e-12);
    EXPECT_THAT(errors(), ElementsAre(HasSubstr("a frame cannot run inside another frame")));
}

}  // namespace
}  // namespace fb::test
