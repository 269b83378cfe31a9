#include "platform/ui/raycast.h"

#include <gtest/gtest.h>

#include "ui_test_scene.h"

namespace fb::ui {
namespace {

using testing::Scene;

constexpr Vec2 kScreen{1000, 500};

// One screen that shows every ordering rule at a different point.
class RaycastScene : public Scene {
  public:
    RaycastScene() {
        // The front canvas comes first in the scene but sorts above the back one.
        GameObject& front = canvas("Front", 5);
        button(front, "Top", 200, 300, 100, 100);

        GameObject& back = canvas("Back", 0);
        GameObject& wide = button(back, "Wide", 0, 0, 500, 500);
        rect(wide, "Label", 0, 0, 500, 500).add_component<Text>()->text = "Play";  // no target
        image(rect(wide, "Icon", 400, 400, 100, 100));  // handled by its parent button
        image(rect(back, "Blocker", 0, 0, 100, 100));   // later sibling, handles nothing
        button(back, "Left", 600, 0, 200, 200);
        button(back, "Right", 700, 0, 200, 200);  // later sibling over Left

        button(canvas("World", 9, RenderMode::WorldSpace), "Ghost", 0, 0, 1000, 500);
    }
};

struct HitCase {
    const char* name;
    Vec2 point;
    const char* graphic;  // path of the hit graphic's object, "" for none
    const char* handler;  // path of the handler, "" for none
};
void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

class Raycast : public ::testing::TestWithParam<HitCase> {};

TEST_P(Raycast, FindsTopmostTargetAndItsHandler) {
    const HitCase& k = GetParam();
    RaycastScene s;
    const RaycastHit hit = raycast(s.engine, k.point, kScreen);
    EXPECT_EQ(hit.graphic ? hit.graphic->game_object().path() : "", k.graphic);
    EXPECT_EQ(hit.handler ? hit.handler->path() : "", k.handler);
    if (hit.handler) {
        EXPECT_EQ(hit.button, hit.handler->get_component<Button>());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ordering, Raycast,
    ::testing::Values(
        HitCase{"TextWithoutTargetLetsTheButtonThrough", {250, 250}, "Back/Wide", "Back/Wide"},
        HitCase{"ChildGraphicReachesParentButton", {450, 450}, "Back/Wide/Icon", "Back/Wide"},
        HitCase{"BlockingImageSwallowsTheTouch", {50, 50}, "Back/Blocker", ""},
        HitCase{"LaterSiblingOnTop", {750, 100}, "Back/Right", "Back/Right"},
        HitCase{"EarlierSiblingWhereUncovered", {650, 100}, "Back/Left", "Back/Left"},
        HitCase{"HigherSortingOrderFirst", {250, 350}, "Front/Top", "Front/Top"},
        HitCase{"RightAndTopEdgesAreOutside", {500, 250}, "", ""},
        HitCase{"EmptyScreenAndWorldCanvasMiss", {950, 450}, "", ""}),
    testing::CaseName());

TEST(Raycast, DisabledButtonIsNoHandlerButItsGraphicStillBlocks) {
    Scene s;
    GameObject& panel = s.rect(s.canvas("Canvas"), "Panel", 0, 0, 1000, 500);
    auto* trigger = panel.add_component<EventTrigger>();
    GameObject& b = s.button(panel, "Play", 0, 0, 100, 100);
    b.get_component<Button>()->set_enabled(false);

    RaycastHit hit = raycast(s.engine, {50, 50}, kScreen);
    EXPECT_EQ(hit.graphic, b.get_component<Image>());
    EXPECT_EQ(hit.handler, &panel);  // the nearest enabled handler above it
    EXPECT_EQ(hit.trigger, trigger);
    EXPECT_EQ(hit.button, nullptr);
}

}  // namespace
}  // namespace fb::ui
