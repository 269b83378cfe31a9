// Timed sequences and the two clocks: game-time waits follow the time scale, real-time waits
// do not, next_frame waits one frame; the owner's deactivation or destruction ends a sequence
// and destroys its frame, disabling the component does not.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "tests/platform/core/core_test_support.h"

namespace fb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using WaitKind = Probe::WaitKind;

// Runs sequences on an engine stepped frame by frame and judges them by the trace each one writes.
// A test starts a sequence on a Probe, which runs it to its first wait at once, then steps frames
// and reads the step count, the resume frame and the flags. The trace belongs to the test as well
// as to the sequence, so it can still be read once the owner is gone. Two tables cover when a wait
// ends and what ends a sequence early. The other tests let a sequence act on its own owner or
// siblings, or drive the scheduler without an engine.
struct WaitCase {
    const char* name;
    WaitKind kind;
    double seconds;
    float time_scale;
    // Real seconds per frame, before the time scale applies: 0.1 at scale 0.5 adds 0.05 game
    // seconds a frame, so a one-second game wait takes 20 frames.
    double dt;
    int expected_frame;  // 0: never, within the frames run
};

// gtest prints a failing parameter through this operator, so the report shows the case name
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const WaitCase& c) {
    return os << c.name;
}

class WaitEnds : public CoreTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitEnds, OnTheFirstFrameWhoseClockReachesIt) {
    const WaitCase c = GetParam();
    Probe& p = probe("P");
    engine.set_time_scale(c.time_scale);
    auto t = make_trace();
    p.start_sequence(p.WaitOnce(c.kind, c.seconds, t));
    EXPECT_EQ(t->steps, 1);  // ran to its first wait at once
    // A wait that must not end gets 600 frames, which at 0.1 is a whole real minute while the
    // frozen game clock stays at 0.
    const int limit = c.expected_frame ? c.expected_frame : 600;
    // The limit is exactly the expected frame, so a late resume fails the finished check, and an
    // early one stops the loop with a smaller resumed_frame.
    for (int i = 0; i < limit && !t->finished; ++i) engine.step(c.dt);
    if (c.expected_frame == 0) {
        EXPECT_FALSE(t->finished);
        EXPECT_FALSE(t->frame_destroyed);
    } else {
        ASSERT_TRUE(t->finished);
        // The engine's own frame number is compared with the table directly, so no frame may run
        // before the sequence starts.
        EXPECT_EQ(t->resumed_frame, static_cast<std::uint64_t>(c.expected_frame));
        EXPECT_TRUE(t->frame_destroyed);
    }
}

constexpr double kFrame = 1.0 / 60;
// NaN compares false with everything, so a plain "clock >= deadline" test would leave such a wait
// pending for good.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Frame numbers are exact although the sums are not: ten additions of 0.1 give slightly less than
// 1.0 in a double, yet a one-second wait must end in frame 10, not 11. In real_1s_fast_game the
// game clock passes one second in frame 3 (0.4, 0.8, 1.2), so frame 10 shows that the real clock
// is used.
INSTANTIATE_TEST_SUITE_P(
    Clocks, WaitEnds,
    ::testing::Values(WaitCase{"game_1s_scale1", WaitKind::GameSeconds, 1.0, 1, 0.1, 10},
                      WaitCase{"game_2_5s_at_60fps", WaitKind::GameSeconds, 2.5, 1, kFrame, 150},
                      WaitCase{"game_1s_half_speed", WaitKind::GameSeconds, 1.0, 0.5f, 0.1, 20},
                      WaitCase{"game_1s_frozen", WaitKind::GameSeconds, 1.0, 0, 0.1, 0},
                      WaitCase{"game_zero_is_next_frame", WaitKind::GameSeconds, 0, 1, 0.1, 1},
                      WaitCase{"game_negative_is_next_frame", WaitKind::GameSeconds, -3, 1, 0.1, 1},
                      WaitCase{"game_nan_is_next_frame", WaitKind::GameSeconds, kNaN, 1, 0.1, 1},
                      WaitCase{"real_3_3s_at_60fps", WaitKind::RealSeconds, 3.3, 1, kFrame, 198},
                      WaitCase{"real_3_3s_frozen_game", WaitKind::RealSeconds, 3.3, 0, kFrame, 198},
                      WaitCase{"real_1s_fast_game", WaitKind::RealSeconds, 1.0, 4, 0.1, 10},
                      WaitCase{"next_frame_frozen_game", WaitKind::NextFrame, 0, 0, 0.1, 1}),
    CaseName());

TEST(ClockTest, GameTimeIsRealTimeTimesTheScaleAndBadScalesAreRefused) {
    Engine e;
    e.step(0.5);
    e.set_time_scale(2);
    e.step(0.5);
    e.set_time_scale(0);
    e.step(0.5);
    EXPECT_DOUBLE_EQ(e.real_time(), 1.5);
    // Game time adds 0.5 at scale 1, 1.0 at scale 2 and 0 at scale 0. The total happens to equal
    // real time, so the two frame deltas below are what tell the clocks apart.
    EXPECT_DOUBLE_EQ(e.time(), 1.5);
    EXPECT_FLOAT_EQ(e.delta_time(), 0);
    EXPECT_FLOAT_EQ(e.unscaled_delta_time(), 0.5f);

    for (float bad :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // Going back to 1 first proves that the 0 read below comes from the bad call and not from
        // the round before.
        e.set_time_scale(1);
        e.set_time_scale(bad);
        // A refused scale does not keep the previous value of 1; it leaves the game stopped.
        EXPECT_EQ(e.time_scale(), 0) << bad;
    }
    EXPECT_TRUE(e.log().contains("is not a number >= 0"));
    // A broken frame length counts as no time at all.
    e.set_time_scale(1);
    // A single NaN added to a running total would make it NaN for good, so the check after both
    // calls would catch it.
    e.step(std::numeric_limits<double>::quiet_NaN());
    e.step(-1);
    EXPECT_DOUBLE_EQ(e.real_time(), 1.5);
}

using SequenceTest = CoreTest;

TEST_F(SequenceTest, TimeScaleZeroFreezesMovementByDeltaTime) {
    probe("Bus", [](Probe& p) {
        p.on_update = [](Probe& self) {
            self.transform().translate({self.engine().delta_time() * 6, 0, 0});
        };
    });
    frames(60);
    // Sixty frames of 1/60 s at 6 units per second give 6 units; the loose tolerance allows for
    // the rounding of sixty float additions.
    EXPECT_NEAR(engine.find("Bus")->transform().position().x, 6, 1e-3);
    engine.set_time_scale(0);
    frames(60);
    EXPECT_NEAR(engine.find("Bus")->transform().position().x, 6, 1e-3);
    EXPECT_NEAR(engine.real_time(), 2, 1e-9);
    EXPECT_NEAR(engine.time(), 1, 1e-9);
}

TEST_F(SequenceTest, StartedDuringAFrameItNeverResumesInThatFrame) {
    auto by_frame = make_trace();
    auto zero_wait = make_trace();
    probe("P", [by_frame, zero_wait](Probe& p) {
        p.on_update = [by_frame, zero_wait](Probe& self) {
            // Without this guard every update would start two more sequences on the same traces.
            if (self.engine().frame_count() != 3) return;
            self.start_sequence(self.WaitOnce(WaitKind::NextFrame, 0, by_frame));
            self.start_sequence(self.WaitOnce(WaitKind::GameSeconds, 0, zero_wait));
        };
    });
    frames(3);
    // Updates come before sequences within a frame, so a wait begun in this update would already
    // look due in the same frame if only the clock were asked. The count of 1 shows it was held
    // back.
    EXPECT_EQ(by_frame->steps, 1);
    EXPECT_FALSE(by_frame->finished);
    frames(1);
    EXPECT_EQ(by_frame->resumed_frame, 4u);
    EXPECT_EQ(zero_wait->resumed_frame, 4u);
}

// What ends a waiting sequence and what does not.
enum class Act {
    DeactivateObject,
    DeactivateParent,
    DestroyObject,
    // Unlike DestroyObject, which is called between frames, this destroys from another component's
    // update while a frame is running.
    DestroyParentInAFrame,
    DisableComponent,
    // Ends the ticker alone; the two waiters on the same component go on to their end.
    StopById,
    StopAll
};

struct EndCase {
    const char* name;
    Act act;
    // Whether the ticker ends. For StopById this is true although the waiters survive, so the
    // checks treat that case apart.
    bool ends;
};

class SequenceEnds : public CoreTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SequenceEnds, AndItsFrameIsDestroyedOrItKeepsGoing) {
    const EndCase c = GetParam();
    GameObject& parent = root("Parent");
    Probe& p = attach<Probe>(child(parent, "P"));
    auto ticker = make_trace(), waiter = make_trace(), real_waiter = make_trace();
    // Only the ticker's id is kept, which makes it the one target of StopById.
    const SequenceId id = p.start_sequence(p.TickForever(ticker));
    // Half a second is about 30 frames, so both waits are still open when the act comes after two
    // frames and long past due after the 60 frames that follow. A waiter left unfinished must
    // therefore have been ended.
    p.start_sequence(p.WaitOnce(WaitKind::GameSeconds, 0.5, waiter));
    p.start_sequence(p.WaitOnce(WaitKind::RealSeconds, 0.5, real_waiter));
    frames(2);
    // One step ran inside start_sequence and one in each of the two frames.
    ASSERT_EQ(ticker->steps, 3);

    switch (c.act) {
        case Act::DeactivateObject:
            p.game_object().set_active(false);
            break;
        case Act::DeactivateParent:
            parent.set_active(false);
            break;
        case Act::DestroyObject:
            engine.destroy(p.game_object());
            break;
        case Act::DestroyParentInAFrame:
            probe("Killer", [](Probe& k) {
                k.on_update = [](Probe& self) {
                    // The killer keeps updating after the parent is gone; find then gives null,
                    // which must not be dereferenced.
                    if (GameObject* target = self.engine().find("Parent"))
                        self.engine().destroy(*target);
                };
            });
            break;
        case Act::DisableComponent:
            p.set_enabled(false);
            break;
        case Act::StopById:
            p.stop_sequence(id);
            break;
        case Act::StopAll:
            p.stop_all_sequences();
            break;
    }
    const bool killer_frame = c.act == Act::DestroyParentInAFrame;
    if (killer_frame) frames(2);  // the killer's start frame, then the frame it destroys in
    // Taken after the act and any killer frames, so a later rise can only come from a step the
    // ticker took after it should have ended.
    const int steps_before = ticker->steps;
    frames(60);

    const bool only_ticker = c.act == Act::StopById;
    EXPECT_EQ(ticker->frame_destroyed, c.ends);
    EXPECT_EQ(ticker->steps > steps_before, !c.ends);
    EXPECT_EQ(waiter->finished, !c.ends || only_ticker);
    EXPECT_EQ(real_waiter->finished, !c.ends || only_ticker);
    EXPECT_TRUE(waiter->frame_destroyed);  // ended or ran to its end
    // Both half-second waits are over by now, so StopById leaves nothing running and
    // DisableComponent leaves just the ticker.
    EXPECT_EQ(engine.scheduler().running_count(), c.ends ? 0u : 1u);
    // The destroy cases must stay out of this block, since p and its object are gone by then.
    if (c.ends && !only_ticker && !killer_frame && c.act != Act::DestroyObject) {
        // Showing the object again does not bring an ended sequence back.
        p.game_object().set_active(true);
        parent.set_active(true);
        frames(2);
        EXPECT_EQ(engine.scheduler().running_count(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Acts, SequenceEnds,
    ::testing::Values(EndCase{"DeactivateObject", Act::DeactivateObject, true},
                      EndCase{"DeactivateParent", Act::DeactivateParent, true},
                      EndCase{"DestroyObject", Act::DestroyObject, true},
                      EndCase{"DestroyParentInAFrame", Act::DestroyParentInAFrame, true},
                      EndCase{"DisableComponent", Act::DisableComponent, false},
                      EndCase{"StopById", Act::StopById, true},
                      EndCase{"StopAll", Act::StopAll, true}),
    CaseName());

TEST_F(SequenceTest, ASequenceThatHidesItsOwnObjectFinishesThatStepThenEnds) {
    Probe& p = probe("P");
    auto t = make_trace();
    p.start_sequence(p.DeactivateSelfNextFrame(t));
    journal().clear();
    frames(1);
    // "P.on_disable" comes before the sequence's own line: set_active does its work at once and
    // returns into the sequence, whose frame must therefore stay alive until that step is over.
    EXPECT_THAT(journal(),
                ElementsAre("P.start", "P.update", "P.on_disable", "P.deactivated itself"));
    EXPECT_TRUE(t->frame_destroyed);
    EXPECT_EQ(t->steps, 2);
    p.game_object().set_active(true);
    frames(3);
    EXPECT_FALSE(t->ran_past_end);
}

TEST_F(SequenceTest, ASequenceThatDestroysItsOwnObjectEndsAtOnce) {
    Probe& p = probe("P");
    // The weak handle turns false when the probe is destroyed, which can be asked without touching
    // p.
    Weak<Probe> handle(&p);
    auto t = make_trace();
    p.start_sequence(p.DestroySelfNextFrame(t));
    frames(1);
    EXPECT_TRUE(t->frame_destroyed);
    EXPECT_FALSE(handle);
    frames(2);
    EXPECT_FALSE(t->ran_past_end);
}

TEST_F(SequenceTest, DestroyingItselfInItsFirstStepBetweenFramesWaitsForTheFrame) {
    Probe& p = probe("P");
    Weak<Probe> handle(&p);
    auto t = make_trace();
    // The first step runs inside start_sequence, a call on the very probe it asks to destroy.
    // Freeing the probe there would pull the object from under the running call.
    p.start_sequence(p.DestroySelfAtOnce(t));
    EXPECT_TRUE(handle);  // the step returned into a living object
    EXPECT_TRUE(t->frame_destroyed);
    EXPECT_THAT(journal_of("P.asked"), ElementsAre("P.asked to be destroyed"));
    frames(1);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(t->ran_past_end);
}

TEST_F(SequenceTest, StopAllFromInsideARunningSequenceEndsItAndItsSiblings) {
    Probe& p = probe("P");
    auto stopper = make_trace(), sibling = make_trace(), later = make_trace();
    // One sibling starts before the stopper and one after it, so entries on both sides of the
    // running one have to end.
    p.start_sequence(p.TickForever(sibling));
    p.start_sequence(p.StopAllNextFrame(stopper));
    p.start_sequence(p.WaitOnce(WaitKind::GameSeconds, 1, later));
    frames(1);
    EXPECT_THAT(journal_of("P.stopped"), ElementsAre("P.stopped all"));
    EXPECT_TRUE(stopper->frame_destroyed);
    EXPECT_TRUE(sibling->frame_destroyed);
    EXPECT_TRUE(later->frame_destroyed);
    // Two seconds of frames, well past the one-second wait of the third sequence.
    frames(120);
    EXPECT_FALSE(stopper->ran_past_end);
    EXPECT_FALSE(later->finished);
    EXPECT_EQ(engine.scheduler().running_count(), 0u);
}

TEST_F(SequenceTest, ASequenceMayStartAnotherFromItsStep) {
    Probe& p = probe("P");
    auto outer = make_trace(), inner = make_trace();
    // The outer sequence's first step starts the inner one, so the scheduler takes in a second
    // sequence while it is still inside the first start.
    p.start_sequence(p.StartChildThenWait(outer, inner));
    EXPECT_EQ(inner->steps, 1);
    EXPECT_EQ(engine.scheduler().running_count(), 2u);
    frames(1);
    EXPECT_TRUE(outer->finished);
    EXPECT_TRUE(inner->finished);
    EXPECT_EQ(engine.scheduler().running_count(), 0u);
}

TEST_F(SequenceTest, CannotStartOnAnInactiveObject) {
    Probe& p = probe("P");
    p.game_object().set_active(false);
    auto t = make_trace();
    const SequenceId id = p.start_sequence(p.WaitOnce(WaitKind::NextFrame, 0, t));
    EXPECT_FALSE(id.valid());
    EXPECT_EQ(t->steps, 0);  // never ran
    EXPECT_THAT(errors(), ElementsAre(HasSubstr("\"P\": a timed sequence cannot start while the "
                                                "object is inactive")));
}

TEST_F(SequenceTest, StaleIdsStopNothing) {
    Probe& p = probe("P");
    auto first = make_trace(), second = make_trace();
    const SequenceId old_id = p.start_sequence(p.WaitOnce(WaitKind::NextFrame, 0, first));
    frames(1);
    ASSERT_TRUE(first->finished);
    const SequenceId new_id = p.start_sequence(p.TickForever(second));  // may reuse the slot
    // The old id may name the slot that now holds the new sequence; stopping by slot alone would
    // end the wrong one.
    p.stop_sequence(old_id);
    EXPECT_FALSE(engine.scheduler().running(old_id));
    EXPECT_TRUE(engine.scheduler().running(new_id));
    frames(1);
    EXPECT_EQ(second->steps, 2);
}

TEST_F(SequenceTest, SceneEndingEndsEverySequence) {
    auto t = make_trace();
    scenes().add("A", {});
    Probe& p = probe("P");
    p.start_sequence(p.TickForever(t));
    ASSERT_TRUE(engine.load_scene("A"));
    // No frame runs after load_scene, so the call itself has to end the sequence.
    EXPECT_TRUE(t->frame_destroyed);
    EXPECT_EQ(engine.scheduler().running_count(), 0u);
}

TEST(SchedulerTest, ASequenceWhoseOwnerDiedIsEndedNeverResumed) {
    // Owners end their sequences when they go; should one ever be freed without that, the
    // scheduler still never resumes into it.
    std::vector<std::string> sink_lines;
    Scheduler scheduler([&sink_lines](Component&, const std::string& step, const std::string& m) {
        sink_lines.push_back(step + ": " + m);
    });
    auto owner = std::make_unique<Probe>();
    auto t = make_trace();
    scheduler.begin_frame(1);
    scheduler.start(*owner, owner->TickForever(t), 0, 0);
    // Frees the owner while its sequence is still registered, with no engine to end it first.
    owner.reset();
    // A new frame is begun so that the ticker's next-frame wait is due; only the dead owner can
    // then be the reason it is not resumed.
    scheduler.begin_frame(2);
    scheduler.run_due(1, 1);
    EXPECT_EQ(t->steps, 1);
    EXPECT_TRUE(t->frame_destroyed);
    EXPECT_EQ(scheduler.running_count(), 0u);
    EXPECT_TRUE(sink_lines.empty());
}

}  // namespace
}  // namespace fb::test
