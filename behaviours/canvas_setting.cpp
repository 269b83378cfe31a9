#include "behaviours/canvas_setting.h"

#include "platform/core/engine.h"
#include "platform/core/errors.h"

namespace fb {

void CanvasSetting::describe(ClassBuilder<CanvasSetting>&) {}

void CanvasSetting::on_enable() {
    _Canvas = game_object().get_component<ui::Canvas>();
    auto* scaler = _Canvas->game_object().get_component<ui::CanvasScaler>();
    if (!scaler) throw SceneConfigError("the canvas has no CanvasScaler to set");
    // With the reference equal to the screen, a canvas scaling with the screen draws at scale 1;
    // a new resolution (after a rotation) is taken the next time the object is shown.
    const DeviceFacts& device = engine().device();
    scaler->referenceResolution = {static_cast<float>(device.screen_width),
                                   static_cast<float>(device.screen_height)};
}

}  // namespace fb
