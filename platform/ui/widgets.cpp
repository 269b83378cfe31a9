/*
 * Gives the widget classes their scene-facing fields and the little behaviour they have of their
 * own. The describe functions name the fields, and register_ui_classes enters each class in the
 * global registry. At run time a CanvasScaler turns a screen size into one scale factor, and a
 * Button runs its click actions and picks its tint. The pressed flag read by the tint is never set
 * here: the pointer router, a friend of the class, owns it.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/raw_image.h"

namespace fb::ui {

namespace {
// The fields every Graphic shares, described on the derived class so scenes set them by name.
template <class T>
void describe_graphic(ClassBuilder<T>& c) {
    // A member inherited from Graphic yields a pointer to a Graphic member, so the cast is needed
    // to present it as a field of T.
    c.field("color", static_cast<Color T::*>(&T::color));
    c.field("raycastTarget", static_cast<bool T::*>(&T::raycastTarget));
}
}  // namespace

void Canvas::describe(ClassBuilder<Canvas>& c) {
    c.field("renderMode", &Canvas::renderMode);
    c.field("sortingOrder", &Canvas::sortingOrder);
}

void CanvasScaler::describe(ClassBuilder<CanvasScaler>& c) {
    c.field("uiScaleMode", &CanvasScaler::uiScaleMode);
    c.field("referenceResolution", &CanvasScaler::referenceResolution);
    c.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    c.field("scaleFactor", &CanvasScaler::scaleFactor);
}

float CanvasScaler::scale_for(Vec2 screen) const {
    if (uiScaleMode != ScaleMode::ScaleWithScreenSize) {
        // No physical screen density is known, so a physical size keeps the set factor too.
        return scaleFactor > 0 ? scaleFactor : 1.0f;
    }
    // A degenerate reference or screen would give an infinite or NaN scale: draw unscaled.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    // Outside 0 to 1 the blend would extrapolate past both ratios.
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float log_width = std::log2(screen.x / referenceResolution.x);
    const float log_height = std::log2(screen.y / referenceResolution.y);
    // Blending the logarithms makes doubling and halving cancel out. With a reference of 800x600,
    // a screen of 1600x300 and a match of 0.5, the logs are 1 and -1, so the scale is 1; a plain
    // average of the ratios 2 and 0.5 would give 1.25.
    return std::exp2(log_width + (log_height - log_width) * match);
}

void RectTransform::describe(ClassBuilder<RectTransform>& c) {
    c.field("anchorMin", &RectTransform::anchorMin);
    c.field("anchorMax", &RectTransform::anchorMax);
    c.field("pivot", &RectTransform::pivot);
    c.field("anchoredPosition", &RectTransform::anchoredPosition);
    c.field("sizeDelta", &RectTransform::sizeDelta);
}

void Text::describe(ClassBuilder<Text>& c) {
    describe_graphic(c);
    c.field("text", &Text::text);
    c.field("font", &Text::font);
    c.field("fontSize", &Text::fontSize);
    c.field("fontStyle", &Text::fontStyle);
    c.field("alignment", &Text::alignment);
    c.field("bestFit", &Text::bestFit);
    c.field("bestFitMinSize", &Text::bestFitMinSize);
    c.field("bestFitMaxSize", &Text::bestFitMaxSize);
}

void Image::describe(ClassBuilder<Image>& c) {
    describe_graphic(c);
    c.field("sprite", &Image::sprite);
    c.field("preserveAspect", &Image::preserveAspect);
}

void Button::describe(ClassBuilder<Button>& c) {
    c.field("interactable", &Button::interactable);
    c.field("onClick", &Button::onClick);
    c.field("normalColor", &Button::normalColor);
    c.field("pressedColor", &Button::pressedColor);
    c.field("disabledColor", &Button::disabledColor);
}

void Button::click() {
    // Tested here as well as by callers, so a direct call cannot run the actions of a disabled or
    // inactive button.
    if (!interactable || !is_active_and_enabled()) return;
    // A broken action (a destroyed target, an empty scene reference) ends this click only.
    engine().run_step(*this, "click", [this] { onClick.run(); });
}

Color Button::tint() const {
    // Comes before the pressed test: a button made non-interactable while held shows the disabled
    // colour at once.
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void EventTrigger::describe(ClassBuilder<EventTrigger>& c) {
    c.field("pointerDown", &EventTrigger::pointerDown);
    c.field("pointerUp", &EventTrigger::pointerUp);
}

// Graphic has no entry of its own; its shared fields are described again by each drawable class
// derived from it.
void register_ui_classes() {
    auto& registry = ClassRegistry::global();
    registry.add<Canvas>("Canvas");
    registry.add<CanvasScaler>("CanvasScaler");
    registry.add<RectTransform>("RectTransform");
    registry.add<Text>("Text");
    registry.add<Image>("Image");
    registry.add<Button>("Button");
    registry.add<EventTrigger>("EventTrigger");
    registry.add<RawImage>("RawImage");
}

}  // namespace fb::ui
