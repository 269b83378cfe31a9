// How the UI renderer shapes a button: a rounded body with a soft drop shadow, pushed down and
// without its shadow while held, flat (no shadow) when it cannot be pressed. Pure geometry: the
// nine-slice rectangles to draw, in pixels; the UI renderer turns them into quads.
#pragma once

#include <algorithm>

#include "platform/ui/layout.h"

namespace fb::render {

/// One piece of a nine-slice: where it goes and which part of the texture it shows.
struct Slice {
    ui::Rect rect;
    float u0, v0, u1, v1;  ///< v0 is the top edge
};

/// Calls `out(slice)` for the nine slices of `r` with corners of `radius` pixels, mapping the
/// corners onto the quarters of a square texture (its middle stretched between them).
template <class Out>
void nine_slice(const ui::Rect& r, float radius, Out&& out) {
    const float rad = std::min({radius, r.width / 2, r.height / 2});
    const float xs[4] = {r.x, r.x + rad, r.x + r.width - rad, r.x + r.width};
    const float ys[4] = {r.y, r.y + rad, r.y + r.height - rad, r.y + r.height};
    const float us[4] = {0, 0.5f, 0.5f, 1};
    const float vs[4] = {1, 0.5f, 0.5f, 0};  // by ys: the bottom of the texture is v 1
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const ui::Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (cell.width <= 0 || cell.height <= 0) continue;
            out(Slice{cell, us[i], vs[j + 1], us[i + 1], vs[j]});
        }
}

struct ButtonShape {
    ui::Rect body;
    float radius = 0;
    bool shadow = false;
    ui::Rect shadow_rect;
    float shadow_radius = 0;
    float shadow_alpha = 0;
};

/// The shape of a button drawn in `r` in its state.
ButtonShape button_shape(const ui::Rect& r, bool pressed, bool interactable);

}  // namespace fb::render
