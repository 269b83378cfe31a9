// Deferred calls: a described parameterless operation run once after a game-time delay; frozen
// at time scale 0, dropped when the owner is destroyed, kept while it is hidden or disabled.
#include <gmock/gmock.h>

#include "platform/core/errors.h"
#include "tests/platform/core/core_test_support.h"

namespace fb::test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What happens to the owner or the clock at 0.4 s, after the call was asked for and before it is
// due at 0.5 s.
enum class Then { Nothing, Freeze, Hide, Disable, Destroy, DestroyInAFrame, Cancel };

struct DeferredCase {
    const char* name;
    Then then;
    int pings_after_one_second;
};

class DeferredCall : public CoreTest, public ::testing::WithParamInterface<DeferredCase> {};

// Four frames of 0.1 s bring the clock to 0.4, short of the 0.5 s delay. Six more complete the
// second that `pings_after_one_second` speaks of.
TEST_P(DeferredCall, RunsOnceAfterItsGameTimeDelayUnlessDropped) {
    const DeferredCase c = GetParam();
    Probe& p = probe("P");
    // Some cases destroy P, after which `p` dangles; the handle turns null and can be tested.
    Weak<Probe> handle(&p);
    p.invoke("Ping", 0.5);
    frames(4, 0.1);
    EXPECT_EQ(p.pings, 0);
    switch (c.then) {
        case Then::Nothing:
            break;
        case Then::Freeze:
            // Frames still run, but the game clock stays at 0.4 and the call does not come due.
            engine.set_time_scale(0);
            break;
        case Then::Hide:
            p.game_object().set_active(false);
            break;
        case Then::Disable:
            p.set_enabled(false);
            break;
        case Then::Destroy:
            engine.destroy(p.game_object());
            break;
        case Then::DestroyInAFrame:
            // Killer's `start` runs in the fifth frame, the one that brings the clock to about
            // 0.5. The request to destroy P and the due time thus fall together, and still no ping
            // is expected.
            probe("Killer", [](Probe& k) {
                k.on_start = [](Probe& self) { self.engine().destroy(*self.engine().find("P")); };
            });
            break;
        case Then::Cancel:
            p.cancel_invoke();
            break;
    }
    frames(6, 0.1);
    // A destroyed P counts as 0 pings. The journal check below is what would reveal a ping made
    // before P went away.
    const int pings = handle ? handle->pings : 0;
    EXPECT_EQ(pings, c.pings_after_one_second);
    EXPECT_EQ(static_cast<int>(journal_of("P.Ping").size()), c.pings_after_one_second);
    if (c.then == Then::Freeze) {
        engine.set_time_scale(1);
        // The remaining delay was kept through the freeze: one frame takes the clock from 0.4 to
        // 0.5. Using `p` is fine, as this case destroys nothing.
        frames(1, 0.1);
        EXPECT_EQ(p.pings, 1);  // due once the game clock moves on
    }
    // Two more seconds show that the call does not repeat and that a dropped one does not come
    // back.
    frames(20, 0.1);
    const int late_ping = c.then == Then::Freeze ? 1 : 0;
    EXPECT_EQ(static_cast<int>(journal_of("P.Ping").size()), c.pings_after_one_second + late_ping);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeferredCall,
                         ::testing::Values(DeferredCase{"Runs", Then::Nothing, 1},
                                           DeferredCase{"FrozenAtScaleZero", Then::Freeze, 0},
                                           DeferredCase{"SurvivesHiding", Then::Hide, 1},
                                           DeferredCase{"SurvivesDisabling", Then::Disable, 1},
                                           DeferredCase{"DroppedOnDestroy", Then::Destroy, 0},
                                           DeferredCase{"DroppedOnDestroyInAFrame",
                                                        Then::DestroyInAFrame, 0},
                                           DeferredCase{"DroppedOnCancel", Then::Cancel, 0}),
                         CaseName());

using DeferredCallTest = CoreTest;

TEST_F(DeferredCallTest, DueOnTheFrameTheClockReachesItAndNeverInTheFrameItWasAskedFor) {
    probe("P", [](Probe& p) {
        p.on_update = [](Probe& self) {
            self.note("frame " + std::to_string(self.engine().frame_count()));
            // Both calls are asked for in frame 1, at 0.1 s. The second is due at 0.35: frame 3
            // stands at 0.3, so it has to wait for frame 4 at 0.4.
            if (self.engine().frame_count() == 1) {
                self.invoke("Ping", 0);
                self.invoke("Ping", 0.25);
            }
        };
    });
    frames(4, 0.1);
    EXPECT_EQ(journal_of("P.Ping").size(), 2u);
    const auto& j = journal();
    // Gives the position of the first exact match, or the journal's size if there is none, so
    // `at("Ping")` means the earlier of the two pings.
    const auto at = [&](const char* what) {
        return std::find(j.begin(), j.end(), std::string("P.") + what) - j.begin();
    };
    // The zero delay waits for frame 2; 0.25 s after frame 1 (0.1 s) is reached at frame 4.
    EXPECT_LT(at("frame 2"), at("Ping"));
    // Lying between the notes of frames 2 and 3 places the first ping in frame 2, after P's
    // update.
    EXPECT_LT(at("Ping"), at("frame 3"));
    EXPECT_EQ(std::count(j.begin() + at("frame 4"), j.end(), "P.Ping"), 1);
}

TEST_F(DeferredCallTest, OnlyDescribedParameterlessOperationsCanBeCalledLater) {
    Probe& p = probe("P");
    try {
        // The name is checked when the call is asked for, not when it comes due, so the error
        // reaches the caller.
        p.invoke("Pong", 1);
        FAIL() << "no error";
    } catch (const SceneConfigError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Probe has no parameterless operation \"Pong\""));
    }
    EXPECT_THROW(p.invoke("Note", 1), SceneConfigError);  // takes a text
    // A refused call leaves nothing in the queue.
    EXPECT_EQ(engine.scheduler().deferred_count(), 0u);
}

TEST_F(DeferredCallTest, AFailingDeferredCallIsLoggedAndTheGameGoesOn) {
    Probe& p = probe("P");
    // P's fault is EmptyRef by default and its target was never set, so `Touch` fails on the field
    // "target".
    p.invoke("Touch", 0);
    frames(3);
    EXPECT_THAT(errors(), ElementsAre(AllOf(HasSubstr("Probe on \"P\" (deferred Touch)"),
                                            HasSubstr("field \"target\""))));
    // All three updates ran, and the single error line shows that the failed call was not tried
    // again.
    EXPECT_EQ(journal_of("P.update").size(), 3u);
}

}  // namespace
}  // namespace fb::test
