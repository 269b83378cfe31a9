// The shipped scenes report their screens: each carries a FireBaseListener, and each screen or
// panel calls its opened and closed events on its activation and deactivation (the privacy
// buttons on their presses). A panel marked optional is checked only when its scene has it.
#include <gmock/gmock.h>

#include <optional>

#include "app/classes.h"
#include "behaviours/enable_disable_handler.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/ui/widgets.h"
#include "tests/analytics/analytics_test_support.h"

namespace fb {
namespace {

using ::testing::Contains;

/// The FireBaseListener operations an action list calls, in order.
std::vector<std::string> listener_ops(const ActionList& list) {
    // Calls on other targets are left out, so a list that never reaches the listener gives an
    // empty result.
    std::vector<std::string> ops;
    for (const auto& call : list.calls()) {
        // dynamic_cast turns a null pointer into null, so a call without a target is passed over
        // like one aimed at another class.
        const auto* target = dynamic_cast<const Component*>(call.target.get());
        if (target && dynamic_cast<const FireBaseListener*>(target)) ops.push_back(call.op->name);
    }
    return ops;
}

struct PanelCase {
    const char* name;
    const char* scene;
    // The first part names a root object and the rest is followed down from it.
    const char* path;
    const char* opened;  // the onEnable event ("" when only `start` / `onDestroy` carry it)
    const char* closed;
    bool required;  // false: checked only when the scene has the object
};

void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.name;
}

class SceneBindings : public testing::AnalyticsTest,
                      public ::testing::WithParamInterface<PanelCase> {
  protected:
    // Registers the classes before a test body can call build, which makes objects from the
    // scene's JSON.
    SceneBindings() { register_all_classes(); }
    // A failure is recorded with its error text but does not end the test, so callers have to
    // assert on the result before they use it.
    std::optional<PreparedScene> build(const std::string& scene) {
        JsonSceneSource source(media::assets_dir());
        std::string error;
        auto built = source.build(engine, scene, error);
        EXPECT_TRUE(built) << error;
        return built;
    }
    // Searches the prepared scene's own roots, not the engine, and returns a pointer that is good
    // only while the scene lives. For "Canvas/Levels/Panel" it takes the root "Canvas" and follows
    // "Levels/Panel" from there; a path without a slash, such as "FireBaseListener", gives the
    // root itself. The first root with the right name decides the result.
    static GameObject* find(PreparedScene& scene, std::string_view path) {
        const auto slash = path.find('/');
        for (auto& root : scene.roots)
            if (root->name() == path.substr(0, slash))
                return slash == std::string_view::npos ? root.get()
                                                       : root->find_path(path.substr(slash + 1));
        return nullptr;
    }
};

// Reads the action lists as the scene wires them and runs none of them, so no panel is switched on
// or off here.
TEST_P(SceneBindings, ThePanelCallsItsOpenedAndClosedEvents) {
    const PanelCase& c = GetParam();
    auto scene = build(c.scene);
    ASSERT_TRUE(scene);
    ASSERT_NE(find(*scene, "FireBaseListener"), nullptr) << c.scene << " has no reporter";
    GameObject* panel = find(*scene, c.path);
    // Only an optional panel may be absent. A required one falls through to the assertion below
    // and fails there.
    if (!panel && !c.required) GTEST_SKIP() << c.scene << " has no " << c.path << " yet";
    ASSERT_NE(panel, nullptr) << c.path;
    std::vector<std::string> opened, closed;  // over every handler the panel carries
    // The lists of all the handlers are pooled, so the two events may sit on different ones.
    for (const auto* handler : panel->get_components<Enable_Disable_Handler>()) {
        for (const auto& op : listener_ops(handler->onEnable)) opened.push_back(op);
        for (const auto& op : listener_ops(handler->onDisable)) closed.push_back(op);
    }
    // Contains lets the panel call other listener operations as well. A case that leaves the name
    // empty skips its check.
    if (*c.opened) EXPECT_THAT(opened, Contains(c.opened)) << c.path;
    if (*c.closed) EXPECT_THAT(closed, Contains(c.closed)) << c.path;
}

// The last two strings are operations of the listener, not the names it sends: "carSelectionclose"
// is sent as "CarSelection_Screen_closed". Paths are matched exactly, so moving or renaming a
// panel in a scene means changing its row here.
INSTANTIATE_TEST_SUITE_P(
    Screens, SceneBindings,
    ::testing::Values(PanelCase{"Consent", "splash", "Canvas/PrivacyPolicy",
                                "UserConsent_Panel_Opened", "UserConsent_Panel_Closed", true},
                      PanelCase{"Home", "MainMenu", "Canvas/Home", "MenuScreenOpen",
                                "MenuScreenClose", true},
                      PanelCase{"Exit", "MainMenu", "Canvas/Exit", "Exit_Panel_Opened",
                                "Exit_Panel_Closed", true},
                      PanelCase{"Garage", "MainMenu", "Canvas/BusSelection", "carSelectionOpen",
                                "carSelectionclose", true},
                      PanelCase{"Levels", "MainMenu", "Canvas/Levels/Panel", "LevelSelectionOpen",
                                "LevelSelectionClose", true},
                      PanelCase{"Pause", "Gamescene", "Canvas/PausePanel", "Pause_Panel_Opened",
                                "Pause_Panel_Closed", true},
                      PanelCase{"Complete", "Gamescene", "Canvas/CompletePanel",
                                "LevelComplete_Panel_Opened", "LevelComplete_Panel_Closed", true},
                      PanelCase{"Failed", "Gamescene", "Canvas/FailedPanel",
                                "LevelFailed_Panel_Opened", "LevelFailed_Panel_Closed", true}),
    [](const ::testing::TestParamInfo<PanelCase>& i) { return std::string(i.param.name); });

// Uses the parameterised fixture for build and find but runs without a parameter, so GetParam must
// not be called here.
TEST_F(SceneBindings, TheGameplaySceneReportsItsStartAndItsEnd) {
    auto scene = build("Gamescene");
    ASSERT_TRUE(scene);
    std::vector<std::string> started, closed;
    // Looks at the roots themselves, not at their children, and at one handler on each. The
    // results are pooled, so the start and the end may be reported by different roots.
    for (auto& root : scene->roots)
        if (const auto* h = root->get_component<Enable_Disable_Handler>()) {
            for (const auto& op : listener_ops(h->start)) started.push_back(op);
            for (const auto& op : listener_ops(h->onDestroy)) closed.push_back(op);
        }
    EXPECT_THAT(started, Contains("GamePlay_Scene_Opened"));
    EXPECT_THAT(closed, Contains("GamePlay_Scene_Closed"));
}

struct ButtonCase {
    const char* name;
    const char* path;
    const char* op;
};

// Borrows build and find from SceneBindings; its cases stand in a loop inside the test, not in a
// parameter list.
class PrivacyButtons : public SceneBindings {};

TEST_F(PrivacyButtons, AcceptAndDeclineCallTheirConsentEvents) {
    auto scene = build("splash");
    ASSERT_TRUE(scene);
    for (const ButtonCase& c :
         {ButtonCase{"Accept", "Canvas/PrivacyPolicy/Dialog/Accept", "UserConsentYes_BtnClick"},
          ButtonCase{"Decline", "Canvas/PrivacyPolicy/Dialog/Decline", "UserConsentNo_BtnClick"}}) {
        GameObject* button = find(*scene, c.path);
        // Fatal, because the next line goes through the pointer.
        ASSERT_NE(button, nullptr) << c.path;
        EXPECT_THAT(listener_ops(button->get_component<ui::Button>()->onClick), Contains(c.op))
            << c.name;
    }
}

}  // namespace
}  // namespace fb
