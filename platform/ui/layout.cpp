#include "platform/ui/layout.h"

#include <algorithm>
#include <array>
#include <vector>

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

/// Outermost enabled canvases of active objects, in scene order. A canvas nested inside another
/// draws as part of the outer one.
template <class Found>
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
    layout.recompute(engine, screen);
    return layout;
}

void Layout::recompute(const Engine& engine, Vec2 screen) {
    screen_ = screen;
    canvases_.clear();
    draw_list_.clear();
    placed_.clear();
    found_.clear();
    engine.roots(roots_);
    for (GameObject* root : roots_) find_canvases(*root, found_);
    // Insertion keeps equal sorting orders in scene order without a sort's scratch buffer.
    for (std::size_t i = 1; i < found_.size(); ++i)
        for (std::size_t j = i;
             j > 0 && found_[j - 1].canvas->sortingOrder > found_[j].canvas->sortingOrder; --j)
            std::swap(found_[j - 1], found_[j]);
    for (const FoundCanvas& f : found_) {
        const CanvasScaler* scaler = first_enabled<CanvasScaler>(*f.object);
        const float scale = scaler ? scaler->scale_for(screen) : 1.0f;
        canvases_.push_back(
            {f.canvas, scale, Rect{0, 0, screen.x, screen.y}, f.canvas->sortingOrder});
        // The canvas's own rectangle is the whole screen in canvas units.
        const Rect root{0, 0, screen.x / scale, screen.y / scale};
        place(*f.object, *f.canvas, root, Vec2{1, 1}, scale);
    }
    std::sort(placed_.begin(), placed_.end(),
              [](const Placed& a, const Placed& b) { return a.object < b.object; });
}

void Layout::place(GameObject& object, Canvas& canvas, const Rect& units, Vec2 scale,
                   float pixels_per_unit) {
    const Rect pixels = to_pixels(units, pixels_per_unit);
    placed_.push_back({&object, pixels, &canvas});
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

const Layout::Placed* Layout::find_placed(const GameObject& object) const {
    auto it = std::lower_bound(placed_.begin(), placed_.end(), &object,
                               [](const Placed& p, const GameObject* o) { return p.object < o; });
    return it != placed_.end() && it->object == &object ? &*it : nullptr;
}

const Rect* Layout::rect_of(const GameObject& object) const {
    const Placed* p = find_placed(object);
    return p ? &p->rect : nullptr;
}

Canvas* Layout::canvas_of(const GameObject& object) const {
    const Placed* p = find_placed(object);
    return p ? p->canvas : nullptr;
}

std::optional<Rect> rect_on_screen(const GameObject& object, Vec2 screen) {
    if (!object.active_in_hierarchy()) return std::nullopt;
    // The object, then each parent up to its root; on the stack for the usual shallow UI (the
    // driving controls ask every frame).
    std::array<const GameObject*, 32> near{};
    std::vector<const GameObject*> deep;
    std::size_t depth = 0;
    for (const GameObject* o = &object; o; o = o->parent()) ++depth;
    const GameObject** chain = near.data();
    if (depth > near.size()) {
        deep.resize(depth);
        chain = deep.data();
    }
    {
        std::size_t i = 0;
        for (const GameObject* o = &object; o; o = o->parent()) chain[i++] = o;
    }
    // The outermost canvas at or above it, as the layout finds canvases from the roots down.
    std::size_t top = depth;
    const Canvas* canvas = nullptr;
    for (std::size_t i = depth; i-- > 0;)
        if ((canvas = first_enabled<Canvas>(*chain[i]))) {
            top = i;
            break;
        }
    if (!canvas || canvas->renderMode == RenderMode::WorldSpace) return std::nullopt;
    const CanvasScaler* scaler = first_enabled<CanvasScaler>(*chain[top]);
    const float pixels_per_unit = scaler ? scaler->scale_for(screen) : 1.0f;
    Rect units{0, 0, screen.x / pixels_per_unit, screen.y / pixels_per_unit};
    Vec2 scale{1, 1};
    for (std::size_t i = top; i-- > 0;)
        if (const RectTransform* rt = chain[i]->get_component<RectTransform>()) {
            const Vec3 s = chain[i]->transform().local_scale();
            const Vec2 own_scale{s.x, s.y};
            units = place_in_parent(*rt, units, scale, own_scale);
            scale *= own_scale;
        }
    return to_pixels(units, pixels_per_unit);
}

}  // namespace fb::ui
