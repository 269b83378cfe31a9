/*
 * Sends presses and releases through PointerRouter and through the helpers that address objects by
 * path, and checks which pairs become clicks. A press marks the object that handles it as pressed,
 * and the release clears that mark whether or not a click follows. Actions write notes to the
 * scene's recorder, so its ordered list shows what ran and in which order. The fixtures build on
 * each other: the console tests add objects that cannot be pressed to the two buttons of the basic
 * scene.
 */
#include "platform/ui/pointer.h"

#include <gtest/gtest.h>

#include "ui_test_scene.h"

namespace fb::ui {
namespace {

using testing::Scene;
using Notes = std::vector<std::string>;

// The router is told this size once, while the by-path helpers take it with every call.
constexpr Vec2 kScreen{1000, 500};

// Being a Scene itself, the fixture can call canvas() and button() directly. Base classes are
// constructed before members, so engine exists by the time router_ is initialized with it.
class Pointer : public ::testing::Test, public Scene {
  protected:
    Pointer() {
        canvas_ = &canvas("Canvas");
        play_ = &button(*canvas_, "Play", 0, 0, 100, 100);
        // Play spans x 0 to 100 and Quit 200 to 300, both y 0 to 100. The tests pick their points
        // from these ranges.
        quit_ = &button(*canvas_, "Quit", 200, 0, 100, 100);
        router_.set_screen_size(kScreen);
    }
    Button& play() { return *play_->get_component<Button>(); }

    GameObject* canvas_;
    GameObject* play_;
    GameObject* quit_;
    PointerRouter router_{engine};
};

TEST_F(Pointer, PressAndReleaseOverTheButtonClicksOnce) {
    router_.pointer_down({50, 50});
    EXPECT_TRUE(play().pressed());
    // Computed while the button is held, so the draw list carries the pressed colour. Play was
    // added to the canvas first, which makes it item 0.
    const Layout held = Layout::compute(engine, kScreen);
    EXPECT_EQ(held.draw_list()[0].color, play().pressedColor);
    EXPECT_TRUE(recorder->notes.empty());  // a press alone is no click

    // Released at another point that is still on Play: a click needs the same button, not the same
    // position. The return value tells whether a click ran.
    EXPECT_TRUE(router_.pointer_up({60, 40}));
    EXPECT_FALSE(play().pressed());
    EXPECT_EQ(recorder->notes, Notes{"Play clicked"});
}

struct NoClickCase {
    const char* name;
    Vec2 release;
    bool interactable;
};
void PrintTo(const NoClickCase& c, std::ostream* os) {
    *os << c.name;
}

// Uses WithParamInterface because Pointer already derives from Test, and TestWithParam would bring
// in a second Test base.
class PointerNoClick : public Pointer, public ::testing::WithParamInterface<NoClickCase> {};

TEST_P(PointerNoClick, ReleasesWithoutClicking) {
    play().interactable = GetParam().interactable;
    router_.pointer_down({50, 50});
    EXPECT_FALSE(router_.pointer_up(GetParam().release));
    EXPECT_FALSE(play().pressed());
    EXPECT_TRUE(recorder->notes.empty());
}

// The first case ends on Quit, which must not click either. The last one releases on Play itself,
// so only the interactable flag can stop the click.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerNoClick,
    ::testing::Values(NoClickCase{"ReleasedOverAnotherButton", {250, 50}, true},
                      NoClickCase{"ReleasedOverNothing", {500, 400}, true},
                      NoClickCase{"NotInteractable", {50, 50}, false}),
    testing::CaseName());

TEST_F(Pointer, ClickHiddenByItsOwnPressDoesNotRun) {
    auto* trigger = play_->add_component<EventTrigger>();
    trigger->pointerDown.add(call(*recorder, "note", Value("down")));
    ActionCall hide;
    // An empty string means the call was built. The ASSERT keeps an unfilled action from being
    // added to the trigger.
    ASSERT_TRUE(
        make_action_call(Value(Value::ObjectRef{play_}), "SetActive", Value(false), hide).empty());
    // Added after the note, so "down" is recorded before the button hides itself.
    trigger->pointerDown.add(hide);
    router_.pointer_down({50, 50});
    EXPECT_FALSE(router_.pointer_up({50, 50}));
    EXPECT_EQ(recorder->notes, Notes{"down"});  // hidden: no pointerUp, no click
}

TEST_F(Pointer, EventTriggerGetsDownAndUpEvenWhenReleasedElsewhere) {
    GameObject& pad = rect(*canvas_, "Pad", 400, 0, 100, 100);
    image(rect(pad, "Face", 0, 0, 100, 100));  // a child graphic routes to the pad's trigger
    auto* trigger = pad.add_component<EventTrigger>();
    trigger->pointerDown.add(call(*recorder, "note", Value("down")));
    trigger->pointerUp.add(call(*recorder, "note", Value("up")));

    const RaycastHit hit = router_.pointer_down({450, 50});
    EXPECT_EQ(hit.handler, &pad);
    EXPECT_TRUE(trigger->pressed());
    EXPECT_EQ(recorder->notes, Notes{"down"});
    // Nothing lies at this point. The release still goes to the trigger that took the press, which
    // would otherwise stay pressed.
    router_.pointer_up({900, 400});
    EXPECT_FALSE(trigger->pressed());
    EXPECT_EQ(recorder->notes, (Notes{"down", "up"}));
}

// The button's own click note comes first in onClick, then the failing call, then another note.
// Only the first is recorded, because the failure skips the rest of that list.
TEST_F(Pointer, FailingActionEndsOnlyThatClickAndIsLogged) {
    auto& actions = play().onClick;
    actions.add(call(*recorder, "fail"));
    actions.add(call(*recorder, "note", Value("after the failure")));
    router_.pointer_down({50, 50});
    router_.pointer_up({50, 50});
    EXPECT_EQ(recorder->notes, Notes{"Play clicked"});
    EXPECT_TRUE(engine.log().contains("Button on \"Canvas/Play\" (click)"));
    EXPECT_TRUE(engine.log().contains("the recorder was told to fail"));

    router_.pointer_down({250, 50});  // the game goes on
    router_.pointer_up({250, 50});
    EXPECT_EQ(recorder->notes, (Notes{"Play clicked", "Quit clicked"}));
}

// --- Console helpers --------------------------------------------------------------------------

class ConsolePress : public Pointer {
  protected:
    // Besides the two inherited buttons, these objects each give the helpers a reason to refuse,
    // and the reasons are checked in RefusedCase. Inner is active itself and hidden only through
    // its panel. Away has its centre at x 2025, beyond the 1000 pixel screen.
    ConsolePress() {
        GameObject& panel = rect(*canvas_, "Panel", 0, 200, 300, 300);
        button(panel, "Inner", 0, 0, 100, 100);
        panel.set_active(false);
        button(*canvas_, "Hidden", 400, 0, 50, 50).set_active(false);
        image(rect(*canvas_, "Plain", 500, 0, 50, 50));
        button(*canvas_, "Locked", 600, 0, 50, 50).get_component<Button>()->interactable = false;
        button(*canvas_, "Under", 700, 0, 50, 50);
        // Same rectangle as Under but added later, so it lies on top and takes the touch.
        image(rect(*canvas_, "Cover", 700, 0, 50, 50));
        rect(*canvas_, "Bare", 800, 0, 50, 50).add_component<Button>();  // nothing to touch
        button(*canvas_, "Away", 2000, 0, 50, 50);
        engine.create_object("Loose").add_component<Button>();
        button(*canvas_, "Off", 900, 0, 50, 50).get_component<Button>()->set_enabled(false);
    }
};

struct RefusedCase {
    const char* path;
    const char* error;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.path;
}

class ConsoleRefusal : public ConsolePress, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ConsoleRefusal, RefusesWithTheReason) {
    // Both helpers must refuse with the same text, so a full press and a bare press cannot drift
    // apart in their checks.
    for (auto* press : {&press_by_path, &pointer_down_by_path}) {
        const PressResult r = press(engine, GetParam().path, kScreen);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, GetParam().error);
    }
    EXPECT_TRUE(recorder->notes.empty());
    EXPECT_FALSE(router_.any_pressed());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ConsoleRefusal,
    ::testing::Values(
        RefusedCase{"Canvas/Nope", "no object at \"Canvas/Nope\""},
        RefusedCase{"Canvas/Hidden", "\"Canvas/Hidden\" is hidden (inactive)"},
        RefusedCase{"Canvas/Panel/Inner",
                    "\"Canvas/Panel/Inner\" is hidden (\"Canvas/Panel\" is inactive)"},
        RefusedCase{"Canvas/Plain", "\"Canvas/Plain\" has no Button or EventTrigger"},
        RefusedCase{"Canvas/Off", "the Button of \"Canvas/Off\" is disabled"},
        RefusedCase{"Canvas/Locked", "the Button of \"Canvas/Locked\" is not interactable"},
        RefusedCase{"Canvas/Under", "\"Canvas/Under\" is covered by \"Canvas/Cover\" (Image)"},
        RefusedCase{"Canvas/Bare",
                    "nothing at the centre of \"Canvas/Bare\" takes touches (no raycast target "
                    "there)"},
        RefusedCase{"Canvas/Away", "the centre of \"Canvas/Away\" is off the screen"},
        RefusedCase{"Loose", "\"Loose\" is not on a screen canvas"}),
    [](const auto& param_info) {
        // Test names may not contain slashes, so "Canvas/Panel/Inner" becomes "CanvasPanelInner".
        // Paths have to stay distinct without their slashes, since GoogleTest needs unique names.
        std::string name = param_info.param.path;
        std::erase(name, '/');
        return name;
    });

TEST_F(ConsolePress, PressClicksThroughTheRaycaster) {
    const PressResult r = press_by_path(engine, "Canvas/Quit", kScreen);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(recorder->notes, Notes{"Quit clicked"});
    EXPECT_FALSE(router_.any_pressed());
}

TEST_F(ConsolePress, DownAndUpAreSeparateEvents) {
    const PressResult early = pointer_up_by_path(engine, "Canvas/Play", kScreen);
    EXPECT_FALSE(early.ok);
    EXPECT_EQ(early.error, "nothing is held down: press \"Canvas/Play\" first");

    // The helpers receive the engine and not router_, so the press has to outlast this call for a
    // separate release to find it.
    ASSERT_TRUE(pointer_down_by_path(engine, "Canvas/Play", kScreen).ok);
    EXPECT_TRUE(play().pressed());
    EXPECT_TRUE(recorder->notes.empty());
    play().interactable = false;  // made non-interactable while held: released, not clicked
    // ok means that the release was delivered, not that a click ran, as the empty notes below
    // show.
    EXPECT_TRUE(pointer_up_by_path(engine, "Canvas/Play", kScreen).ok);
    EXPECT_FALSE(play().pressed());
    EXPECT_TRUE(recorder->notes.empty());

    play().interactable = true;
    ASSERT_TRUE(pointer_down_by_path(engine, "Canvas/Play", kScreen).ok);
    EXPECT_TRUE(pointer_up_by_path(engine, "Canvas/Quit", kScreen).ok);  // released elsewhere
    EXPECT_TRUE(recorder->notes.empty());
    ASSERT_TRUE(pointer_down_by_path(engine, "Canvas/Play", kScreen).ok);
    EXPECT_TRUE(pointer_up_by_path(engine, "Canvas/Play", kScreen).ok);
    // A single note proves that the two earlier releases neither clicked nor left a click waiting.
    EXPECT_EQ(recorder->notes, Notes{"Play clicked"});
}

}  // namespace
}  // namespace fb::ui
