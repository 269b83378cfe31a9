// Screen layout of the widget model: for one screen size, every active widget's rectangle on
// the screen and the order its graphics draw in. Made on demand (by the renderer each frame, by
// the raycaster for each touch) and thrown away; it holds raw pointers valid until the scene
// changes.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/widgets.h"

namespace fb {
class Engine;
class GameObject;
}  // namespace fb

namespace fb::ui {

/// An axis-aligned rectangle: origin bottom-left unless a name says otherwise.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Half-open: a point on the left or bottom edge is inside, on the right or top edge is not,
    /// so a rectangle of zero size holds no point.
    bool contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    /// The same rectangle measured from the top-left of a screen `screen_height` pixels high.
    Rect top_left(float screen_height) const {
        return {x, screen_height - y - height, width, height};
    }
    bool operator==(const Rect&) const = default;
};

/// A point given from the screen's top-left (window coordinates) as a bottom-left point.
inline Vec2 from_top_left(Vec2 point, Vec2 screen) {
    return {point.x, screen.y - point.y};
}

/// One screen-space canvas of the layout.
struct CanvasBox {
    Canvas* canvas = nullptr;
    float scale = 1;  ///< canvas units to pixels (from its CanvasScaler, 1 without one)
    Rect rect;        ///< the whole screen, in pixels
    int sorting_order = 0;
};

/// One graphic to draw, in draw order.
struct DrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    Rect rect;           ///< pixels, origin bottom-left
    Color color;         ///< its colour times the tint of a Button on its object
    int draw_index = 0;  ///< 0 draws first (bottom); later items cover earlier ones
};

class Layout {
  public:
    /// Lays out every active screen-space canvas of the engine's scene for a screen of
    /// `screen` pixels. World-space canvases are not screen widgets and are left out.
    static Layout compute(const Engine& engine, Vec2 screen);
    /// The same, into this layout: keeps its storage, so a window's per-frame layout does not
    /// allocate once it has grown to the scene's size.
    void recompute(const Engine& engine, Vec2 screen);

    Vec2 screen() const { return screen_; }
    /// Canvases in draw order: by sorting order, ties in scene order.
    const std::vector<CanvasBox>& canvases() const { return canvases_; }
    /// Every visible graphic (active in hierarchy and enabled), bottom first.
    const std::vector<DrawItem>& draw_list() const { return draw_list_; }

    /// The screen rectangle (pixels, bottom-left origin) of an active object under a laid-out
    /// canvas, or nullptr when it has none.
    const Rect* rect_of(const GameObject& object) const;
    /// The laid-out canvas an object draws in, or nullptr.
    Canvas* canvas_of(const GameObject& object) const;

  private:
    struct Placed {
        const GameObject* object = nullptr;
        Rect rect;
        Canvas* canvas = nullptr;
    };
    struct FoundCanvas {
        GameObject* object;
        Canvas* canvas;
    };
    const Placed* find_placed(const GameObject& object) const;
    /// Records `object` at `units` (canvas units, accumulated scale `scale`), then its children.
    void place(GameObject& object, Canvas& canvas, const Rect& units, Vec2 scale,
               float pixels_per_unit);

    Vec2 screen_{0, 0};
    std::vector<CanvasBox> canvases_;
    std::vector<DrawItem> draw_list_;
    std::vector<Placed> placed_;  // sorted by object after each layout, for lookups
    std::vector<FoundCanvas> found_;
    std::vector<GameObject*> roots_;  // the engine's roots, refilled in place each layout
};

/// The screen rectangle (pixels, origin bottom-left) of one active object under a screen-space
/// canvas, placed as Layout::compute places it, without laying out the rest of the scene (for
/// widgets that ask about themselves every frame); nullopt when it has none.
std::optional<Rect> rect_on_screen(const GameObject& object, Vec2 screen);

/// The colour a graphic is drawn with: its own colour times the tint of an enabled Button on
/// its object.
Color effective_color(const Graphic& graphic);

}  // namespace fb::ui
