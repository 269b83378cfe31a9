// Builds small widget scenes in code for the user-interface tests, and a Recorder component
// whose operations note every call an action list makes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

namespace fb::ui::testing {

/// A target for action lists: "note" records its argument, "fail" raises a scene error.
class Recorder : public Component {
  public:
    std::vector<std::string> notes;
    void note(std::string text) { notes.push_back(std::move(text)); }
    void fail();
    static void describe(ClassBuilder<Recorder>& c);
};

/// Names parameterised cases by their `name` member.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return info.param.name;
    }
};

/// Describes the widget classes and the Recorder.
void register_test_classes();

/// An action call to one of the recorder's operations.
ActionCall call(Recorder& recorder, std::string_view op, Value arg = {});

/// A scene under construction, all in screen pixels for a canvas without a scaler.
struct Scene {
    Engine engine;
    Recorder* recorder = nullptr;

    Scene();
    /// A root object with a screen-space canvas.
    GameObject& canvas(std::string name, int sorting_order = 0,
                       RenderMode mode = RenderMode::ScreenSpaceOverlay);
    GameObject& object(GameObject& parent, std::string name);
    /// A child placed at the given rectangle of its parent (anchored bottom-left).
    GameObject& rect(GameObject& parent, std::string name, float x, float y, float w, float h);
    /// A rectangle with an Image and a Button whose click notes "<name> clicked".
    GameObject& button(GameObject& parent, std::string name, float x, float y, float w, float h);
    Image& image(GameObject& object);
};

}  // namespace fb::ui::testing
