#include "platform/ui/layout.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace fb::ui {

namespace {

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

/// The rectangle a RectTransform takes inside its parent's rectangle, all in canvas units.
/// `parent_scale` converts the parent's own units (sizeDelta, anchoredPosition) to canvas units.
Rect place_in_parent(const RectTransform& rt, const Rect& parent, Vec2 parent_scale,
                     Vec2 own_scale) {
    const Vec2 anchor_min = parent.min() + parent.size() * rt.anchorMin;
    const Vec2 anchor_max = parent.min() + parent.size() * rt.anchorMax;
    const Vec2 size =
        (anchor_max - anchor_min) * own_scale + rt.sizeDelta * parent_scale * own_scale;
    const Vec2 pivot_at =
        anchor_min + (anchor_max - anchor_min) * rt.pivot + rt.anchoredPosition * parent_scale;
    Vec2 min = pivot_at - size * rt.pivot;
    Vec2 extent = size;
    // A negative scale mirrors the rectangle; keep the stored one upright.
    if (extent.x < 0) min.x += extent.x, extent.x = -extent.x;
    if (extent.y < 0) min.y += extent.y, extent.y = -extent.y;
    return {min.x, min.y, extent.x, extent.y};
}

Rect to_pixels(const Rect& units, float pixels_per_unit) {
    return {units.x * pixels_per_unit, units.y * pixels_per_unit, units.width * pixels_per_unit,
            units.height * pixels_per_unit};
}

struct Found {
    GameObject* object;
    Canvas* canvas;
};

/// Outermost enabled canvases of active objects, in scene order. A canvas nested inside another
/// draws as part of the outer one.
void find_canvases(GameObject& object, std::vector<Found>& out) {
    if (!object.active_in_hierarchy()) return;
    if (Canvas* canvas = first_enabled<Canvas>(object)) {
        // World-space canvases sit in the 3D scene, not on the screen.
        if (canvas->renderMode != RenderMode::WorldSpace) out.push_back({&object, canvas});
        return;
    }
    for (const auto& child : object.children()) find_canvases(*child, out);
}

}  // namespace

Color effective_color(const Graphic& graphic) {
    const Button* button = first_enabled<Button>(graphic.game_object());
    return button ? multiply(graphic.color, button->tint()) : graphic.color;
}

Layout Layout::compute(const Engine& engine, Vec2 screen) {
    Layout layout;
    layout.screen_ = screen;
    std::vector<Found> found;
    for (GameObject* root : engine.roots()) find_canvases(*root, found);
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.canvas->sortingOrder < b.canvas->sortingOrder;
    });
    for (const Found& f : found) {
        const CanvasScaler* scaler = first_enabled<CanvasScaler>(*f.object);
        const float scale = scaler ? scaler->scale_for(screen) : 1.0f;
        layout.canvases_.push_back(
            {f.canvas, scale, Rect{0, 0, screen.x, screen.y}, f.canvas->sortingOrder});
        // The canvas's own rectangle is the whole screen in canvas units.
        const Rect root{0, 0, screen.x / scale, screen.y / scale};
        layout.place(*f.object, *f.canvas, root, Vec2{1, 1}, scale);
    }
    return layout;
}

void Layout::place(GameObject& object, Canvas& canvas, const Rect& units, Vec2 scale,
                   float pixels_per_unit) {
    const Rect pixels = to_pixels(units, pixels_per_unit);
    placed_[&object] = {pixels, &canvas};
    for (const auto& c : object.components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->enabled()) continue;
        draw_list_.push_back(
            {g, &canvas, pixels, effective_color(*g), static_cast<int>(draw_list_.size())});
    }
    for (const auto& child : object.children()) {
        if (!child->active_in_hierarchy()) continue;
        if (const RectTransform* rt = child->get_component<RectTransform>()) {
            const Vec3 s = child->transform().local_scale();
            const Vec2 own_scale{s.x, s.y};
            place(*child, canvas, place_in_parent(*rt, units, scale, own_scale), scale * own_scale,
                  pixels_per_unit);
        } else {
            // A plain object under a canvas takes its parent's rectangle.
            place(*child, canvas, units, scale, pixels_per_unit);
        }
    }
}

const Rect* Layout::rect_of(const GameObject& object) const {
    auto it = placed_.find(&object);
    return it == placed_.end() ? nullptr : &it->second.rect;
}

Canvas* Layout::canvas_of(const GameObject& object) const {
    auto it = placed_.find(&object);
    return it == placed_.end() ? nullptr : it->second.canvas;
}

}  // namespace fb::ui
