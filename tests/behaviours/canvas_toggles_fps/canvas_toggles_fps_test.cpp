// The canvas resolution setter, the lifecycle action lists and the frame counter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviours/canvas_setting.h"
#include "behaviours/enable_disable_handler.h"
#include "behaviours/register.h"
#include "behaviours/show_fps.h"
#include "platform/core/engine.h"
#include "platform/core/errors.h"

namespace fb {
namespace {

using Notes = std::vector<std::string>;

/// A target for action lists: "note" records its argument.
class Recorder : public Component {
  public:
    Notes notes;
    void note(std::string text) { notes.push_back(std::move(text)); }
    // Publishes the method under the name "note", which is how the action calls built by the
    // fixture find it.
    static void describe(ClassBuilder<Recorder>& c) { c.op("note", &Recorder::note); }
};

class Behaviours : public ::testing::Test {
  protected:
    // The registry is global but the fixture is built anew for each test, so these registrations
    // can run many times in one process.
    Behaviours() {
        register_behaviour_classes();
        ClassRegistry::global().add<Recorder>("Recorder");
        recorder = engine.create_object("Recorder").add_component<Recorder>();
    }
    ActionCall note(std::string text) {
        ActionCall out;
        // An empty string means the call was built; otherwise the text tells why not. EXPECT is
        // used because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(make_action_call(Value(Value::ComponentRef{recorder}), "note", Value(text), out),
                  "");
        return out;
    }
    void frames(int n, double seconds) {
        for (int i = 0; i < n; ++i) engine.step(seconds);
    }

    Engine engine;
    // Points into an object held by the engine, so it is valid only as long as the engine keeps
    // that object.
    Recorder* recorder = nullptr;
};

// --- showFPS ----------------------------------------------------------------------------------

class ShowFps : public Behaviours {
  protected:
    ShowFps() {
        GameObject& o = engine.create_object("Fps");
        text = o.add_component<ui::Text>();
        fps = o.add_component<showFPS>();
        fps->fpsText = text;
    }
    ui::Text* text;
    showFPS* fps;
};

TEST_F(ShowFps, SteadyFiftyShowsFiveHundredFirstThenSettlesAtFifty) {
    // The smoothed time starts at 0 and moves a tenth of the way to the real frame time: 0.1 times
    // 0.02 is 0.002. The next frame gives 0.002 + 0.0018 = 0.0038, shown as 264, and so the number
    // falls towards 50.
    engine.step(1.0 / 50);
    EXPECT_EQ(text->text, "500");  // 1 / 0.002
    int last = 500;
    for (int i = 0; i < 400; ++i) {
        engine.step(1.0 / 50);
        const int shown = std::stoi(text->text);
        EXPECT_LE(shown, last);
        last = shown;
    }
    // The float smoothing comes to rest a few units in the last place below 0.02, so the
    // ceiling of its inverse rests on 50 or just above.
    EXPECT_NEAR(fps->deltaTime, 0.02f, 1e-8);
    EXPECT_THAT(text->text, ::testing::AnyOf("50", "51"));
}

TEST_F(ShowFps, PausedGameShrinksTheFrameTimeAndTheNumberGrows) {
    engine.step(1.0 / 50);
    // At time scale 0 the smoothing heads for zero and keeps nine tenths each frame. From 0.002 it
    // goes to 0.0018, and the number shown rises from 500 to 556.
    engine.set_time_scale(0);
    float before = fps->deltaTime;
    double shown_before = std::stod(text->text);
    for (int i = 0; i < 50; ++i) {
        engine.step(1.0 / 50);
        EXPECT_FLOAT_EQ(fps->deltaTime, before * 0.9f);
        const double shown = std::stod(text->text);
        EXPECT_GT(shown, shown_before);
        before = fps->deltaTime;
        shown_before = shown;
    }
}

TEST(ShowFpsText, IsTheSmallestWholeNumberNotBelowTheRate) {
    struct Case {
        float delta_time;
        std::string want;
    };
    // The rate is rounded up: 1 / 0.03 is 33.3 and gives 34, and 1 / 4 is 0.25 and gives 1. Zero
    // has no finite rate and is written as a word.
    for (const Case& k : {Case{0.02f, "50"}, Case{0.03f, "34"}, Case{1.0f, "1"}, Case{4.0f, "1"},
                          Case{0.0f, "Infinity"}}) {
        EXPECT_EQ(showFPS::rate_text(k.delta_time), k.want) << "delta time " << k.delta_time;
    }
    // Far past any integer's range the number is still written out in full.
    const std::string huge = showFPS::rate_text(1e-30f);
    // The inverse is about 1e30, a 1 followed by thirty more digits. The digit check below rules
    // out an exponent, a sign or a decimal point.
    EXPECT_EQ(huge.size(), 31u);
    EXPECT_EQ(huge.find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(ShowFps, MissingTextIsLoggedAndTheGameGoesOn) {
    fps->fpsText = nullptr;
    // Two frames take the smoothed time from 0 to 0.002 and then to 0.0038.
    frames(2, 1.0 / 50);
    EXPECT_TRUE(engine.log().contains("showFPS on \"Fps\" (update): field \"fpsText\""));
    EXPECT_NEAR(fps->deltaTime, 0.0038f, 1e-6);  // the smoothing step before the text still ran
}

// --- CanvasSetting ----------------------------------------------------------------------------

TEST_F(Behaviours, CanvasSettingTakesTheScreenSizeEachTimeItIsShown) {
    engine.device().screen_width = 1920;
    engine.device().screen_height = 1080;
    // Built detached so that the canvas and scaler are in place, and the screen size is set,
    // before adoption shows the object and the size is taken.
    auto detached = engine.make_detached("Canvas");
    detached->add_component<ui::Canvas>();
    auto* scaler = detached->add_component<ui::CanvasScaler>();
    detached->add_component<CanvasSetting>();
    GameObject& canvas = *detached;
    std::vector<std::unique_ptr<GameObject>> roots;
    roots.push_back(std::move(detached));
    engine.adopt(std::move(roots));
    EXPECT_EQ(scaler->referenceResolution, Vec2(1920, 1080));
    // A screen equal to the reference resolution needs no scaling.
    EXPECT_FLOAT_EQ(scaler->scale_for({1920, 1080}), 1);

    canvas.set_active(false);
    engine.device().screen_width = 800;
    engine.device().screen_height = 600;
    EXPECT_EQ(scaler->referenceResolution, Vec2(1920, 1080));  // only when shown
    canvas.set_active(true);
    EXPECT_EQ(scaler->referenceResolution, Vec2(800, 600));
}

TEST_F(Behaviours, CanvasSettingWithoutCanvasOrScalerIsAConfigurationError) {
    GameObject& bare = engine.create_object("Bare");
    // The object is already active, so the enable step runs within add_component and the error is
    // in the log without any engine step.
    bare.add_component<CanvasSetting>();
    EXPECT_TRUE(engine.log().contains("CanvasSetting on \"Bare\" (on enable): field \"_Canvas\""));

    GameObject& unscaled = engine.create_object("Unscaled");
    unscaled.add_component<ui::Canvas>();
    unscaled.add_component<CanvasSetting>();
    EXPECT_TRUE(
        engine.log().contains("CanvasSetting on \"Unscaled\" (on enable): the canvas has "
                              "no CanvasScaler"));
}

// --- Enable_Disable_Handler -------------------------------------------------------------------

TEST_F(Behaviours, HandlerRunsEachListAtItsStep) {
    // The lists must be filled before the object first becomes active. On a live object the enable
    // step would run inside add_component, while onEnable was still empty.
    auto detached = engine.make_detached("Panel");
    auto* h = detached->add_component<Enable_Disable_Handler>();
    h->start.add(note("start"));
    h->onEnable.add(note("enable"));
    h->onDisable.add(note("disable"));
    h->onDestroy.add(note("destroy"));
    GameObject& panel = *detached;
    std::vector<std::unique_ptr<GameObject>> roots;
    roots.push_back(std::move(detached));
    engine.adopt(std::move(roots));
    // Adoption alone runs the enable list; the start list waits for the first engine step.
    EXPECT_EQ(recorder->notes, Notes{"enable"});  // the first activation comes before start
    engine.step(1.0 / 60);
    EXPECT_EQ(recorder->notes, (Notes{"enable", "start"}));

    recorder->notes.clear();
    panel.set_active(false);
    panel.set_active(true);
    frames(3, 1.0 / 60);
    EXPECT_EQ(recorder->notes, (Notes{"disable", "enable"}));  // start does not run again

    recorder->notes.clear();
    // Destroying an active object disables it first, and both lists have run by the time the call
    // returns.
    engine.destroy(panel);
    EXPECT_EQ(recorder->notes, (Notes{"disable", "destroy"}));
}

TEST_F(Behaviours, HandlerOnAHiddenObjectWaitsUntilItIsShown) {
    GameObject& panel = engine.create_object("Panel");
    // Hiding the object first keeps add_component from running the enable step, so the lists can
    // be filled on an object already in the engine.
    panel.set_active(false);
    auto* h = panel.add_component<Enable_Disable_Handler>();
    h->start.add(note("start"));
    h->onEnable.add(note("enable"));
    frames(2, 1.0 / 60);
    // Neither list may run while the object is hidden, even though the engine steps.
    EXPECT_TRUE(recorder->notes.empty());
    panel.set_active(true);
    engine.step(1.0 / 60);
    EXPECT_EQ(recorder->notes, (Notes{"enable", "start"}));
}

// Scene descriptions refer to classes and fields by these exact strings, so renaming one in the
// C++ code must not change them. The comparison goes by index and therefore fixes the order of the
// fields as well.
TEST_F(Behaviours, SceneDescriptionsUseTheGameNames) {
    struct Case {
        const char* cls;
        std::vector<const char*> fields;
    };
    for (const Case& k :
         {Case{"CanvasSetting", {}},
          Case{"Enable_Disable_Handler", {"start", "onEnable", "onDisable", "onDestroy"}},
          Case{"showFPS", {"fpsText", "deltaTime"}}}) {
        const ClassInfo* info = ClassRegistry::global().find(k.cls);
        ASSERT_NE(info, nullptr) << k.cls;
        // Stops here on a different count, because the loop below indexes both lists.
        ASSERT_EQ(info->fields.size(), k.fields.size()) << k.cls;
        for (std::size_t i = 0; i < k.fields.size(); ++i)
            EXPECT_EQ(info->fields[i].name, k.fields[i]) << k.cls;
    }
    EXPECT_EQ(ClassRegistry::global().find("showFPS")->find_field("fpsText")->type.describe(),
              "Text reference");
}

}  // namespace
}  // namespace fb
