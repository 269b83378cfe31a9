// Checked access to scene-filled fields: an empty reference or an index past the end inside a
// frame step, a button's action list or a sequence step is logged with the object path and the
// field, ends that step only (earlier work stays done) and the game goes on.
#include <gmock/gmock.h>

#include "platform/core/errors.h"
#include "tests/platform/core/core_test_support.h"

namespace fb::test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Selects the path that carries the fault. The test uses it to set Door's hook, to drive the step
// and to pick which journal entries must be present or absent.
enum class Where { Start, Update, ActionList, SequenceStep };

// One row of the table. The last three strings are matched as substrings of a single error line,
// so `what` may stop early: "index 3 is out of range" also matches a line that goes on with the
// entry count.
struct AccessCase {
    const char* name;
    Where where;
    Fault fault;
    const char* step;   // as the log names it
    const char* field;  // the field the message names
    const char* what;   // the rest of the message
};

// GoogleTest prints the parameter through this when a case fails; without it the output would be
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const AccessCase& c) {
    return os << c.name;
}

/// Runs an action list the way a button does when pressed.
void press(Engine& engine, Probe& owner, const ActionList& list) {
    // The owner and "click" reappear in the error line, as in `Probe on "Bus/Door" (click)`. An
    // error in one call ends the whole list, because the list runs as a single step.
    engine.run_step(owner, "click", [&list] { list.run(); });
}

// Builds one list entry from a live target. `make_action_call` reports a problem as text, empty on
// success, so the expectation keeps a mistyped operation name from passing as the fault under
// test. The default `arg` suits operations without a parameter.
ActionCall call(Probe& target, const char* op, Value arg = {}) {
    ActionCall out;
    const std::string err = make_action_call(Value(Value::ComponentRef{&target}), op, arg, out);
    EXPECT_EQ(err, "");
    return out;
}

class CheckedAccess : public CoreTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(CheckedAccess, IsLoggedWithPathAndFieldAndEndsOnlyThatStep) {
    const AccessCase c = GetParam();
    GameObject& bus = root("Bus");
    // The setup runs before Door is attached, so the fault and its hook are in place before the
    // first frame. Capturing `c` by reference is fine here because the setup has finished when
    // `attach` returns.
    Probe& door = attach<Probe>(child(bus, "Door"), [&c](Probe& p) {
        p.fault = c.fault;
        if (c.fault == Fault::EmptyListEntry) {
            // As a scene file writing "stops": [null] fills it.
            const FieldInfo* stops = p.class_info()->find_field("stops");
            EXPECT_EQ(stops->assign(p, Value(ValueList{Value(Value::ObjectRef{nullptr})})), "");
        }
        // Captures nothing and reads the fault from the Probe itself, so the copies stored in the
        // hooks depend on no local of this test.
        const auto faulty = [](Probe& self) {
            self.note("before");
            self.touch(self.fault);
            self.note("after");
        };
        if (c.where == Where::Start) p.on_start = faulty;
        if (c.where == Where::Update)
            p.on_update = [faulty](Probe& self) {
                // Frame 1 is the warm-up below and frame 2 the one under test. Frame 3, run at the
                // end, must be free of the fault, or a second error would be logged.
                if (self.engine().frame_count() == 2) faulty(self);
            };
    });
    // A second behaviour, whose entries in the last frame show that Door's fault does not stop
    // others.
    probe("Other");
    auto t = make_trace();
    // In the Start case the fault already happens here, since `start` runs in the first frame. The
    // other cases use this frame to get past their start steps.
    frames(1);

    switch (c.where) {
        case Where::Start:
        case Where::Update:
            frames(1);
            break;
        case Where::ActionList: {
            ActionList list;
            list.add(call(door, "Note", "before"));
            // `Touch` takes no argument and reads `door.fault`, set during setup. The notes around
            // it show where the list stopped.
            list.add(call(door, "Touch"));
            list.add(call(door, "Note", "after"));
            press(engine, door, list);
            break;
        }
        case Where::SequenceStep:
            // The one frame after the start carries the coroutine over its `next_frame` wait into
            // step 2, where `touch` throws.
            door.start_sequence(door.FaultOnSecondStep(c.fault, t));
            frames(1);
            break;
    }

    // The sequence writes its own notes instead of "before" and "after". Its absent entry is
    // "Door.touched", which `touch` writes only once the access has succeeded.
    const std::string before =
        c.where == Where::SequenceStep ? "Door.sequence step 2" : "Door.before";
    const std::string after = c.where == Where::SequenceStep ? "Door.touched" : "Door.after";
    // A single matcher inside `ElementsAre` also demands exactly one error line.
    EXPECT_THAT(
        errors(),
        ElementsAre(AllOf(HasSubstr(std::string("Probe on \"Bus/Door\" (") + c.step + ")"),
                          HasSubstr(std::string("field \"") + c.field + "\""), HasSubstr(c.what))));
    EXPECT_THAT(journal_of(before), ElementsAre(before));  // done before the fault: stays done
    EXPECT_THAT(journal_of(after), IsEmpty());
    EXPECT_FALSE(t->ran_past_end);
    if (c.where == Where::SequenceStep) {
        EXPECT_TRUE(t->frame_destroyed);
    }

    // The game goes on: every behaviour runs its next frame, the faulty one included.
    journal().clear();
    frames(1);
    // Updates of both objects come before either late update, with Door first because it was
    // created first. With the journal cleared, any leftover of the faulty step would show up as an
    // extra entry.
    EXPECT_THAT(journal(), ElementsAre("Door.update", "Other.update", "Door.late_update",
                                       "Other.late_update"));
    EXPECT_EQ(errors().size(), 1u);
}

// Shared by references that were never set and list entries filled with null, since both give the
// same message.
constexpr const char* kEmpty = "the reference is empty or its object was destroyed";

// Probe's `items` starts with three entries and IndexPastEnd reads `items[items.size()]`, hence
// index 3 in the messages: the valid ones are 0 to 2.
INSTANTIATE_TEST_SUITE_P(
    Steps, CheckedAccess,
    ::testing::Values(
        AccessCase{"StartEmptyRef", Where::Start, Fault::EmptyRef, "start", "target", kEmpty},
        AccessCase{"UpdateEmptyRef", Where::Update, Fault::EmptyRef, "update", "target", kEmpty},
        AccessCase{"UpdateIndexPastEnd", Where::Update, Fault::IndexPastEnd, "update", "items",
                   "index 3 is out of range (3 entries)"},
        AccessCase{"UpdateNegativeIndex", Where::Update, Fault::NegativeIndex, "update", "items",
                   "index -1 is out of range"},
        AccessCase{"UpdateEmptyListEntry", Where::Update, Fault::EmptyListEntry, "update", "stops",
                   kEmpty},
        AccessCase{"ActionListEmptyRef", Where::ActionList, Fault::EmptyRef, "click", "target",
                   kEmpty},
        AccessCase{"ActionListIndexPastEnd", Where::ActionList, Fault::IndexPastEnd, "click",
                   "items", "index 3 is out of range"},
        AccessCase{"SequenceEmptyRef", Where::SequenceStep, Fault::EmptyRef, "sequence", "target",
                   kEmpty},
        AccessCase{"SequenceIndexPastEnd", Where::SequenceStep, Fault::IndexPastEnd, "sequence",
                   "items", "index 3 is out of range"}),
    CaseName());

using CheckedAccessTest = CoreTest;

// The same reference works first and fails later with no assignment in between; the destruction of
// Stop alone empties it.
TEST_F(CheckedAccessTest, AReferenceWhoseObjectWasDestroyedIsEmpty) {
    GameObject& stop = root("Stop");
    Probe& p = probe("P", [&stop](Probe& self) { self.target = &stop; });
    p.touch(Fault::EmptyRef);
    EXPECT_THAT(journal_of("P.touched"), ElementsAre("P.touched Stop"));
    engine.destroy(stop);
    EXPECT_FALSE(p.target);
    // Called straight from the test and not through an engine step, so the exception arrives here
    // instead of becoming a log line.
    EXPECT_THROW(p.touch(Fault::EmptyRef), SceneConfigError);
}

TEST_F(CheckedAccessTest, AGuardedBodyEndsSilently) {
    probe("P", [](Probe& p) {
        p.on_update = [](Probe& self) {
            // `guarded` turns the access error into a false result. The rest of its body is
            // skipped, but the update around it carries on and writes "ended early".
            const bool finished = guarded([&self] {
                self.note("before");
                self.touch(Fault::IndexPastEnd);
                self.note("after");
            });
            self.note(finished ? "finished" : "ended early");
        };
    });
    frames(1);
    EXPECT_THAT(journal_of("P."), ElementsAre("P.awake", "P.on_enable", "P.start", "P.update",
                                              "P.before", "P.ended early", "P.late_update"));
    EXPECT_THAT(errors(), IsEmpty());
}

TEST_F(CheckedAccessTest, AnActionWhoseTargetWasDestroyedIsASceneConfigError) {
    Probe& button = probe("Button");
    Probe& panel = probe("Panel");
    ActionList list;
    list.add(call(button, "Note", "pressed"));
    list.add(call(panel, "Ping"));
    // Between frames the destruction is immediate, so the list now holds a call whose target is
    // gone, while its first call is still good.
    engine.destroy(panel.game_object());
    press(engine, button, list);
    EXPECT_THAT(journal_of("Button.pressed"), ElementsAre("Button.pressed"));
    // The message still names Panel and the operation although the object no longer exists.
    EXPECT_THAT(errors(), ElementsAre(AllOf(HasSubstr("Probe on \"Button\" (click)"),
                                            HasSubstr("Panel: Probe.Ping"),
                                            HasSubstr("its target was destroyed"))));
}

}  // namespace
}  // namespace fb::test
