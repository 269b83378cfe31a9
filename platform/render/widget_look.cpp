/*
 * Scales a button's corners, press offset and shadow from its shorter side, within pixel limits.
 */
#include "platform/render/widget_look.h"

#include <algorithm>

namespace fb::render {

ButtonShape button_shape(const ui::Rect& r, bool pressed, bool interactable) {
    ButtonShape s;
    const float h = std::min(r.width, r.height);
    s.radius = std::min(h * 0.3f, 28.0f);
    s.body = r;
    if (pressed) s.body.y -= std::max(1.0f, h * 0.03f);  // pushed in
    s.shadow = interactable;
    const float spread = std::max(3.0f, h * 0.12f);
    const float drop = pressed ? h * 0.02f : h * 0.07f;
    // At rest with a 100-pixel shorter side, spread is 12 and drop 7, so the shadow starts 19
    // pixels below the body.
    s.shadow_rect = {r.x - spread * 0.6f, r.y - drop - spread, r.width + spread * 1.2f,
                     r.height + spread * 1.4f};
    s.shadow_radius = s.radius + spread;
    s.shadow_alpha = pressed ? 0.3f : 0.42f;
    return s;
}

}  // namespace fb::render
