// The user-interface widget model the game drives: canvases, rect transforms, texts, images,
// buttons and pointer-event triggers. Components of scene objects, created by the scene loader.
// Nothing here draws: the window layer reads this model (layout.h gives every widget's screen
// rectangle) and the raycaster (raycast.h) decides what a touch hits.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace fb::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

/// The root of a user-interface tree. Canvases draw by sorting order (higher on top).
class Canvas : public Component {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    static void describe(ClassBuilder<Canvas>& c);
};

/// Scales a canvas's units to the screen.
class CanvasScaler : public Component {
  public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;  ///< 0 matches width, 1 matches height (log-blended)
    float scaleFactor = 1;         ///< for ConstantPixelSize
    /// Canvas units to screen pixels for a screen of `screen` pixels.
    float scale_for(Vec2 screen) const;
    static void describe(ClassBuilder<CanvasScaler>& c);
};

/// Where a widget sits inside its parent's rectangle (canvas units, origin bottom-left).
class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    static void describe(ClassBuilder<RectTransform>& c);
};

/// Something drawn in a rectangle: a colour and whether touches stop at it.
class Graphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
};

class Text : public Graphic {
  public:
    std::string text;
    std::string font = "DejaVuSans";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bestFit = false;  ///< shrink (down to bestFitMinSize) to fit the rectangle
    int bestFitMinSize = 2;
    int bestFitMaxSize = 40;
    Text() { raycastTarget = false; }
    static void describe(ClassBuilder<Text>& c);
};

class Image : public Graphic {
  public:
    std::string sprite;  ///< a sprite of assets/sprites, or "" for a plain rectangle
    bool preserveAspect = false;
    static void describe(ClassBuilder<Image>& c);
};

/// A pressable widget. A click (press then release over it) runs onClick while interactable.
class Button : public Component {
  public:
    bool interactable = true;
    ActionList onClick;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Held down by a pointer right now (drawn with pressedColor).
    bool pressed() const { return pressed_; }
    /// Runs the click actions when interactable and active (console and raycaster both come
    /// here). An action that fails is logged with this button's path and ends the click.
    void click();
    /// The tint its own object's graphics are drawn with: disabled, pressed or normal colour.
    Color tint() const;
    static void describe(ClassBuilder<Button>& c);

  private:
    friend class PointerRouter;
    bool pressed_ = false;
};

/// Runs action lists on pointer press and release over its object.
class EventTrigger : public Component {
  public:
    ActionList pointerDown;
    ActionList pointerUp;
    /// Held down by a pointer right now (pointerUp is owed to it).
    bool pressed() const { return pressed_; }
    static void describe(ClassBuilder<EventTrigger>& c);

  private:
    friend class PointerRouter;
    bool pressed_ = false;
};

/// The first enabled component of class T on `object`, or nullptr: a disabled widget neither
/// draws nor takes touches. Makes no list, since layout asks it for every object each frame.
template <class T>
T* first_enabled(const GameObject& object) {
    for (const auto& c : object.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) return t;
    return nullptr;
}

/// Describes every widget class in the global registry.
void register_ui_classes();

}  // namespace fb::ui

namespace fb {

// Scenes write these enumerations by name.
template <>
struct EnumNames<ui::RenderMode> {
    static std::vector<std::string> names() {
        return {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
    }
};
template <>
struct EnumNames<ui::ScaleMode> {
    static std::vector<std::string> names() {
        return {"ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize"};
    }
};
template <>
struct EnumNames<ui::TextAnchor> {
    static std::vector<std::string> names() {
        return {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
    }
};
template <>
struct EnumNames<ui::FontStyle> {
    static std::vector<std::string> names() {
        return {"Normal", "Bold", "Italic", "BoldAndItalic"};
    }
};

}  // namespace fb
