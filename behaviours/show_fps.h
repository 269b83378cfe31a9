// showFPS: shows a smoothed frame rate in a text widget every frame. Attached by the scenes;
// created and destroyed with its object.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

namespace fb {

class showFPS : public Behaviour {
  public:
    Ref<ui::Text> fpsText;
    float deltaTime = 0;  ///< smoothed game-time frame length, seconds

    void update() override;
    static void describe(ClassBuilder<showFPS>& c);

    /// The text shown for a smoothed frame length: the smallest whole number not below
    /// 1 / delta_time, or "Infinity" when the smoothed length is 0.
    static std::string rate_text(float delta_time);
};

}  // namespace fb
