#include "behaviours/show_fps.h"

#include <cmath>
#include <cstdio>

#include "platform/core/engine.h"

namespace fb {

void showFPS::describe(ClassBuilder<showFPS>& c) {
    c.field("fpsText", &showFPS::fpsText);
    c.field("deltaTime", &showFPS::deltaTime);
}

void showFPS::update() {
    deltaTime += (engine().delta_time() - deltaTime) * 0.1f;
    fpsText->text = rate_text(deltaTime);
}

std::string showFPS::rate_text(float delta_time) {
    const float rate = 1.0f / delta_time;
    // Paused from the first frame the length stays 0; the rate also overflows any integer
    // long before then, so it is written from the float itself.
    if (!std::isfinite(rate)) return "Infinity";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(std::ceil(rate)));
    return buffer;
}

}  // namespace fb
