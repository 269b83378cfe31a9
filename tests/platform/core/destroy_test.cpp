// Destroying objects: at the end of the frame (at once between frames), children with their
// parent, became inactive then destroyed, Weak handles going null, and destruction asked for
// from inside the steps it ends.
#include <gmock/gmock.h>

#include "tests/platform/core/core_test_support.h"

namespace fb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using DestroyTest = CoreTest;

TEST_F(DestroyTest, InAFrameItHappensAtTheEndOfTheFrame) {
    Probe& bus = probe("Bus");
    Weak<GameObject> bus_handle(&bus.game_object());
    Weak<Probe> probe_handle(&bus);
    probe("Killer", [](Probe& k) {
        // Dereferences the result of `find` unchecked, so this hook suits just the one frame the
        // test runs; in a second frame Bus would be gone.
        k.on_update = [](Probe& self) { self.engine().destroy(*self.engine().find("Bus")); };
        k.on_late_update = [](Probe& self) {
            self.note(self.engine().find("Bus") ? "Bus still there" : "Bus gone");
        };
    });
    frames(1);
    // Bus is asked to go during Killer's update yet still gets its late update. Its last two steps
    // follow everyone's late updates.
    EXPECT_THAT(journal(),
                ElementsAre("Bus.awake", "Bus.on_enable", "Killer.awake", "Killer.on_enable",
                            "Bus.start", "Killer.start", "Bus.update", "Killer.update",
                            "Bus.late_update", "Killer.late_update", "Killer.Bus still there",
                            "Bus.on_disable", "Bus.on_destroy"));
    EXPECT_FALSE(bus_handle);
    EXPECT_FALSE(probe_handle);
    EXPECT_EQ(engine.find("Bus"), nullptr);
}

TEST_F(DestroyTest, BetweenFramesItHappensAtOnce) {
    Probe& p = probe("P");
    Weak<Probe> handle(&p);
    engine.destroy(p.game_object());
    EXPECT_FALSE(handle);
    // No frame has run, so there is no "P.start": an object can be destroyed without having
    // started.
    EXPECT_THAT(journal(), ElementsAre("P.awake", "P.on_enable", "P.on_disable", "P.on_destroy"));
}

TEST_F(DestroyTest, ChildrenGoWithTheirParentInactiveFirstThenDestroyedChildrenFirst) {
    GameObject& top = root("Top");
    attach<Probe>(top);
    GameObject& kid = child(top, "Kid");
    attach<Probe>(kid);
    GameObject& never_shown = child(kid, "NeverShown");
    // Hidden before its Probe is attached, so the creation step does not run. Attaching first
    // would run `awake` and later earn it an `on_destroy`.
    never_shown.set_active(false);
    attach<Probe>(never_shown);  // never created, so never destroyed either
    Weak<GameObject> kid_handle(&kid), never_handle(&never_shown);
    journal().clear();

    engine.destroy(top);
    // Two passes in opposite directions: `on_disable` goes from the parent down, `on_destroy` from
    // the children up.
    EXPECT_THAT(journal(), ElementsAre("Top.on_disable", "Kid.on_disable", "Kid.on_destroy",
                                       "Top.on_destroy"));
    EXPECT_FALSE(kid_handle);
    EXPECT_FALSE(never_handle);
    EXPECT_EQ(engine.live_component_count(), 0u);
}

TEST_F(DestroyTest, AnInactiveObjectGetsItsDestroyedStepButNoBecameInactive) {
    Probe& p = probe("P");
    p.game_object().set_active(false);
    // Hiding P already wrote its `on_disable`; clearing the journal shows that destruction does
    // not write a second one.
    journal().clear();
    engine.destroy(p.game_object());
    EXPECT_THAT(journal(), ElementsAre("P.on_destroy"));
}

TEST_F(DestroyTest, AnObjectDestroyedInsideItsOwnUpdateFinishesTheFrameSafely) {
    Probe& p = probe("P", [](Probe& self) {
        self.on_update = [](Probe& me) {
            me.engine().destroy(me.game_object());
            me.engine().destroy(me.game_object());  // asking twice changes nothing
            me.note("still here after asking");
            EXPECT_TRUE(me.game_object().destroy_pending());
        };
    });
    Weak<Probe> handle(&p);
    frames(1);
    EXPECT_FALSE(handle);
    // The two requests give one `on_disable` and one `on_destroy`, both after the late update of
    // the frame.
    EXPECT_THAT(journal(), ElementsAre("P.awake", "P.on_enable", "P.start", "P.update",
                                       "P.still here after asking", "P.late_update", "P.on_disable",
                                       "P.on_destroy"));
    // One more frame runs with the object gone, to exercise the engine after the removal.
    frames(1);
}

TEST_F(DestroyTest, DestroyedStepsThatDestroyMoreRunEachOnce) {
    // A's destroyed step destroys its sibling B, then B's child; B's destroys itself and its
    // child again while they are already going.
    GameObject& a = root("A");
    GameObject& b = root("B");
    GameObject& b_kid = child(b, "BKid");
    attach<Probe>(a, [](Probe& p) {
        p.on_destroy_hook = [](Probe& self) {
            self.engine().destroy(*self.engine().find("B"));
            // Relies on B's child still being found right after B's destruction was asked for: the
            // request made inside a destroyed step must not remove B before that step returns.
            self.engine().destroy(*self.engine().find("B/BKid"));
        };
    });
    attach<Probe>(b, [](Probe& p) {
        p.on_destroy_hook = [](Probe& self) {
            self.engine().destroy(self.game_object());
            // Children get their destroyed step before their parent, so BKid may no longer be
            // found here; hence the check.
            if (GameObject* kid = self.engine().find("B/BKid")) self.engine().destroy(*kid);
        };
    });
    attach<Probe>(b_kid);
    journal().clear();

    engine.destroy(a);
    // B and BKid are each asked for more than once, yet each step appears once, and B's family
    // begins only after A's own destroyed step.
    EXPECT_THAT(journal(), ElementsAre("A.on_disable", "A.on_destroy", "B.on_disable",
                                       "BKid.on_disable", "BKid.on_destroy", "B.on_destroy"));
    EXPECT_TRUE(engine.roots().empty());
}

TEST_F(DestroyTest, DestroyAskedForByACreationStepBetweenFramesWaitsForTheFrame) {
    // The step returns into a living object; the destruction comes at the end of the next frame.
    Probe& p = probe("P", [](Probe& self) {
        self.on_awake = [](Probe& me) {
            me.engine().destroy(me.game_object());
            me.note("after asking");
        };
    });
    Weak<Probe> handle(&p);
    // Unlike a request made by the test itself between frames, this one came from inside `awake`,
    // so P is still alive but marked.
    EXPECT_TRUE(handle);
    EXPECT_TRUE(p.game_object().destroy_pending());
    frames(1);
    EXPECT_FALSE(handle);
    EXPECT_THAT(journal_of("P."),
                ElementsAre("P.awake", "P.after asking", "P.on_enable", "P.start", "P.update",
                            "P.late_update", "P.on_disable", "P.on_destroy"));
}

TEST_F(DestroyTest, ActivatingAnObjectWaitingForDestructionDoesNothing) {
    Probe& p = probe("P");
    // P starts out hidden, so any `on_enable` or `update` in the journal could come only from the
    // later `set_active(true)`.
    p.game_object().set_active(false);
    probe("Killer", [](Probe& k) {
        k.on_update = [](Probe& self) {
            GameObject& target = *self.engine().find("P");
            self.engine().destroy(target);
            target.set_active(true);
        };
    });
    journal().clear();
    frames(1);
    EXPECT_THAT(journal_of("P."), ElementsAre("P.on_destroy"));
}

// A "single instance" static is a weak handle: testing it tells whether the object lives.
class Singleton : public Behaviour {
  public:
    // Shared by every Singleton in the process and not tied to one engine, so a test must reset it
    // before use.
    static Weak<Singleton> instance;
    void awake() override {
        if (instance) {
            engine().destroy(game_object());  // a second copy removes itself
            // Leaves before the assignment below, so the first copy stays the registered one.
            return;
        }
        instance = this;
    }
};
Weak<Singleton> Singleton::instance;

TEST_F(DestroyTest, SingleInstanceStaticTellsWhetherItsObjectLives) {
    ClassRegistry::global().add<Singleton>("TestSingleton");
    Singleton::instance.reset();
    GameObject& first = root("First");
    first.add_component<Singleton>();
    GameObject& second = root("Second");
    second.add_component<Singleton>();
    // Second asked for its own destruction inside `awake`, which waits for the end of a frame;
    // this frame carries it out.
    frames(1);
    EXPECT_EQ(engine.find("Second"), nullptr);
    ASSERT_TRUE(Singleton::instance);
    EXPECT_EQ(&Singleton::instance->game_object(), &first);
    engine.destroy(first);
    EXPECT_FALSE(Singleton::instance);
    EXPECT_EQ(Singleton::instance.get(), nullptr);
}

TEST_F(DestroyTest, TheEngineEndingDestroysEverythingOnce) {
    // Uses an engine of its own, so the test can end it and inspect the journal while the
    // fixture's engine lives on.
    auto own = std::make_unique<Engine>();
    Engine& e = *own;
    GameObject& kept = e.create_object("Kept");
    attach<Probe>(kept, [](Probe& p) {
        p.on_destroy_hook = [](Probe& self) {
            // Steps at shutdown may still ask for things; nothing breaks.
            self.engine().create_object("Late");
            self.engine().destroy(self.game_object());
        };
    });
    e.dont_destroy_on_load(kept);
    attach<Probe>(e.create_object("Plain"));
    journal().clear();
    own.reset();
    // Plain goes before Kept although Kept was created first: objects marked to survive scene
    // loads are destroyed last. "Late" has no Probe, so it leaves no entry.
    EXPECT_THAT(journal(), ElementsAre("Plain.on_disable", "Plain.on_destroy", "Kept.on_disable",
                                       "Kept.on_destroy"));
}

}  // namespace
}  // namespace fb::test
