/*
 * Draws the ads and the consent form on four canvases under one kept object. The Display
 * constructor builds everything once and hides it; show() then copies a DisplayState onto the
 * widgets and switches the canvases. AdsServiceClock drives this by calling the service on each
 * update, and the service calls show() in turn. Button presses travel the other way: an ActionCall
 * reaches AdControls, which looks the service up afresh and tells it. Parts holds raw widget
 * pointers, so forget() has to drop them when the engine's objects go.
 */
#include "platform/ads/ad_display.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

namespace fb::ads {

namespace {

// Splits the number into red, green and blue from 0 to 1: 0xff9f1c holds 255, 159 and 28, which
// gives about 1, 0.62 and 0.11.
Color rgb(unsigned hex, float a = 1) {
    return {((hex >> 16) & 0xff) / 255.f, ((hex >> 8) & 0xff) / 255.f, (hex & 0xff) / 255.f, a};
}

/// One shape of a catalogue picture: a rectangle in fractions of the picture, and its colour.
struct Shape {
    // Card::set() uses these as anchors, so y grows upwards: y0 = 0 is the picture's bottom edge
    // and y1 = 1 its top.
    float x0, y0, x1, y1;
    unsigned colour;
};

/// The catalogue: our own made-up products, each a headline, a line and a flat picture.
struct Creative {
    const char* name;
    const char* headline;
    const char* line;
    unsigned background, text;
    // The count matches the loops in Card. An entry with fewer shapes would have the rest zeroed,
    // which makes them rectangles without area.
    Shape shapes[4];
};

// Creative numbers select entries by position, so reordering the list changes the picture a number
// stands for. The first shape of each entry covers the whole picture as a backdrop for the other
// three.
const Creative kCatalogue[] = {
    {"sunrise-juice",
     "Sunrise Juice",
     "Fresh oranges, squeezed every morning.",
     0xff9f1c,
     0x3d1f00,
     {{0, 0, 1, 1, 0xffd166},
      {0.55f, 0.45f, 0.8f, 0.85f, 0xff6b35},
      {0, 0, 1, 0.35f, 0x6a994e},
      {0.1f, 0.1f, 0.3f, 0.55f, 0xf77f00}}},
    {"parkway-puzzles",
     "Parkway Puzzles",
     "Three hundred levels of road-tile fun.",
     0x2ec4b6,
     0x062a27,
     {{0, 0, 1, 1, 0xcbf3f0},
      {0.1f, 0.1f, 0.45f, 0.45f, 0xff9f1c},
      {0.55f, 0.1f, 0.9f, 0.45f, 0xe71d36},
      {0.32f, 0.55f, 0.68f, 0.9f, 0x011627}}},
    {"harbour-ferry",
     "Harbour Ferry Tours",
     "See the whole city from the water.",
     0x3a86ff,
     0xffffff,
     {{0, 0, 1, 1, 0x8ecae6},
      {0, 0, 1, 0.4f, 0x023e8a},
      {0.25f, 0.35f, 0.75f, 0.55f, 0xffffff},
      {0.4f, 0.55f, 0.5f, 0.8f, 0xe63946}}},
    {"pine-hill-camping",
     "Pine Hill Camping",
     "Pitch your tent under the stars.",
     0x2d6a4f,
     0xffffff,
     {{0, 0, 1, 1, 0x1b263b},
      {0, 0, 1, 0.3f, 0x40916c},
      {0.2f, 0.3f, 0.4f, 0.75f, 0x95d5b2},
      {0.75f, 0.7f, 0.85f, 0.85f, 0xffd166}}},
};
constexpr int kCatalogueSize = static_cast<int>(std::size(kCatalogue));

// Wraps any number into the list. The second modulo is for negatives, whose remainder is negative
// in C++: with four entries 5 gives 1, and -1 gives (-1 + 4) % 4 = 3.
const Creative& creative(int n) {
    return kCatalogue[((n % kCatalogueSize) + kCatalogueSize) % kCatalogueSize];
}

// Gives the position as a fraction of the screen with y upwards, so the top is 1. Both
// place_view() and Display::show() build on it, which keeps reported and drawn places in
// agreement.
Vec2 anchor_of(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return {0.5f, 1};
        case AdPosition::Bottom:
            return {0.5f, 0};
        case AdPosition::TopLeft:
            return {0, 1};
        case AdPosition::TopRight:
            return {1, 1};
        case AdPosition::BottomLeft:
            return {0, 0};
        case AdPosition::BottomRight:
            return {1, 0};
        case AdPosition::Center:
            return {0.5f, 0.5f};
    }
    return {0.5f, 0.5f};
}

GameObject& add(GameObject& parent, const char* name) {
    return parent.add_child(parent.engine().make_detached(name));
}

// With equal anchors size is the rectangle's own size; with anchors apart it is added to the span
// between them, so the default of zero fills that span exactly.
ui::RectTransform& rect(GameObject& o, Vec2 amin, Vec2 amax, Vec2 size = {0, 0},
                        Vec2 pos = {0, 0}) {
    auto* r = o.add_component<ui::RectTransform>();
    r->anchorMin = amin;
    r->anchorMax = amax;
    r->sizeDelta = size;
    r->anchoredPosition = pos;
    return *r;
}

ui::Image& image(GameObject& o, Color c) {
    auto* i = o.add_component<ui::Image>();
    i->color = c;
    return *i;
}

// Best fit lets a long text shrink from size down to 8, so size should not be below 8; the
// smallest used here is 12.
ui::Text& text(GameObject& o, int size, Color c, ui::TextAnchor a, bool bold = false) {
    auto* t = o.add_component<ui::Text>();
    t->fontSize = size;
    t->color = c;
    t->alignment = a;
    t->fontStyle = bold ? ui::FontStyle::Bold : ui::FontStyle::Normal;
    t->bestFit = true;
    t->bestFitMinSize = 8;
    t->bestFitMaxSize = size;
    return *t;
}

/// A pressable button running `op` of `controls`.
GameObject& button(GameObject& parent, const char* name, AdControls& controls, const char* op,
                   Vec2 pos, Vec2 size, Color colour, const char* label, int font) {
    GameObject& b = add(parent, name);
    rect(b, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
    image(b, colour);
    auto* btn = b.add_component<ui::Button>();
    ActionCall call;
    call.target = Weak<LiveObject>(&controls);
    // The operation is looked up by its text name, so op must be a name that
    // AdControls::describe() registers, and the registration must have happened before.
    call.op = controls.class_info()->find_op(op);
    call.where = b.path() + ": AdControls." + op;
    btn->onClick.add(std::move(call));
    GameObject& l = add(b, "Label");
    rect(l, {0, 0}, {1, 1});
    text(l, font, rgb(0xffffff), ui::TextAnchor::MiddleCenter, true).text = label;
    return b;
}

/// A creative's card: background, picture shapes, headline, line and the "Ad" badge.
struct Card {
    Weak<GameObject> object;
    ui::Image* background = nullptr;
    ui::Image* shapes[4] = {};
    ui::Text* headline = nullptr;
    ui::Text* line = nullptr;
    // -1 means that no creative has been applied yet, so the first set() with a number from 0 up
    // does its work.
    int shown = -1;

    // Creates the widgets that set() later fills, so it must run first. The min and max pairs are
    // corners in fractions of the card, which lets one layout routine serve the banner, the
    // rectangle and the full-screen card.
    void build(GameObject& o, Vec2 pic_min, Vec2 pic_max, Vec2 head_min, Vec2 head_max,
               Vec2 line_min, Vec2 line_max, int head_font, int line_font) {
        object = &o;
        background = &image(o, rgb(0xffffff));
        GameObject& pic = add(o, "Picture");
        rect(pic, pic_min, pic_max);
        for (int i = 0; i < 4; ++i) {
            GameObject& s = add(pic, ("Shape" + std::to_string(i)).c_str());
            rect(s, {0, 0}, {1, 1});
            shapes[i] = &image(s, rgb(0xffffff));
            // The shapes are decoration and should not catch presses.
            shapes[i]->raycastTarget = false;
        }
        GameObject& h = add(o, "Headline");
        rect(h, head_min, head_max);
        headline = &text(h, head_font, rgb(0), ui::TextAnchor::MiddleLeft, true);
        GameObject& l = add(o, "Line");
        rect(l, line_min, line_max);
        line = &text(l, line_font, rgb(0), ui::TextAnchor::MiddleLeft);
        GameObject& badge = add(o, "Badge");
        rect(badge, {1, 1}, {1, 1}, {34, 18}, {-19, -11});
        image(badge, rgb(0xffd23f));
        GameObject& bt = add(badge, "Text");
        rect(bt, {0, 0}, {1, 1});
        text(bt, 12, rgb(0x222222), ui::TextAnchor::MiddleCenter, true).text = "Ad";
    }

    void set(int n) {
        // show() calls this again and again with the same number; the test skips rewriting the
        // widgets until the creative changes.
        if (n == shown) return;
        shown = n;
        const Creative& c = creative(n);
        background->color = rgb(c.background);
        for (int i = 0; i < 4; ++i) {
            const Shape& s = c.shapes[i];
            shapes[i]->color = rgb(s.colour);
            // The card keeps only the images, so the rectangle is fetched from the shape's object.
            // Moving the anchors is enough, because build() gave the shapes no extra size.
            auto* r = shapes[i]->game_object().get_component<ui::RectTransform>();
            r->anchorMin = {s.x0, s.y0};
            r->anchorMax = {s.x1, s.y1};
        }
        headline->text = c.headline;
        headline->color = rgb(c.text);
        line->text = c.line;
        line->color = rgb(c.text);
    }
};

}  // namespace

std::string creative_name(int n) {
    return creative(n).name;
}

// Multiplies the free space by the anchor. The y fraction is turned round because the result
// counts down from the top. A 320 x 50 view at Bottom on a 1280 x 720 screen gets x = 0.5 * 960 =
// 480 and y = 1 * 670 = 670.
void place_view(AdPosition position, int w, int h, int screen_w, int screen_h, int& x, int& y) {
    const Vec2 a = anchor_of(position);
    x = static_cast<int>(std::lround(a.x * (screen_w - w)));
    y = static_cast<int>(std::lround((1 - a.y) * (screen_h - h)));
}

void AdControls::Close() {
    // The lookup gives null once the service has stopped, so a late press does nothing. The same
    // holds for the two consent buttons.
    if (AdsService* s = AdsService::of(engine())) s->close_full_screen();
}
void AdControls::Consent() {
    if (AdsService* s = AdsService::of(engine())) s->choose_consent(true);
}
void AdControls::DoNotConsent() {
    if (AdsService* s = AdsService::of(engine())) s->choose_consent(false);
}
void AdControls::describe(ClassBuilder<AdControls>& c) {
    c.op("Close", &AdControls::Close);
    c.op("Consent", &AdControls::Consent);
    c.op("DoNotConsent", &AdControls::DoNotConsent);
}

void AdsServiceClock::update() {
    // The pointer is set just after the component is added, so it is tested rather than taken for
    // granted.
    if (service) service->frame();
}

// The Display constructor calls this before it builds any button, because button() finds its
// operation through the registered description.
void register_ads_platform_classes() {
    ui::register_ui_classes();
    ClassRegistry::global().add<AdControls>("AdControls");
    ClassRegistry::global().add<AdsServiceClock>("AdsServiceClock");
}

// The weak handles tell whether the objects still exist. The raw pointers cannot tell, so show()
// tests the canvas handle before it uses the pointers that belong to it.
struct Display::Parts {
    Weak<GameObject> root, banner_canvas, mrec_canvas, full_canvas, consent_canvas;
    Card banner, mrec, full;
    ui::RectTransform* banner_rect = nullptr;
    ui::RectTransform* mrec_rect = nullptr;
    ui::Text* format_label = nullptr;
    ui::Text* countdown = nullptr;
};

namespace {
GameObject& canvas(GameObject& root, const char* name, int order, bool scaled) {
    GameObject& o = add(root, name);
    auto* c = o.add_component<ui::Canvas>();
    c->sortingOrder = order;
    // A scaled canvas is laid out in units of a 1280 x 720 reference screen. The unscaled ones map
    // one unit to one pixel, which the banner and rectangle need because AdSize::resolve() gives
    // pixels.
    if (scaled) {
        auto* s = o.add_component<ui::CanvasScaler>();
        s->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
        s->referenceResolution = {1280, 720};
        s->matchWidthOrHeight = 0.5f;
    } else {
        auto* s = o.add_component<ui::CanvasScaler>();
        s->uiScaleMode = ui::ScaleMode::ConstantPixelSize;
        s->scaleFactor = 1;
    }
    return o;
}
}  // namespace

Display::Display(Engine& engine, AdsService& service)
    : engine_(engine), parts_(std::make_unique<Parts>()) {
    register_ads_platform_classes();
    GameObject& root = engine_.create_object("AdsService");
    // The object has to survive scene loads, as it is built once and the clock on it keeps the
    // service's picture up to date.
    engine_.dont_destroy_on_load(root);
    root.add_component<AdsServiceClock>()->service = &service;
    Parts& p = *parts_;
    p.root = &root;

    GameObject& bc = canvas(root, "Banner", 100, false);
    p.banner_canvas = &bc;
    GameObject& b = add(bc, "Ad");
    // This size and place are only a start; show() sets them anew from the view's AdSize and
    // AdPosition.
    p.banner_rect = &rect(b, {0.5f, 1}, {0.5f, 1}, {320, 50});
    p.banner.build(b, {0, 0}, {0.2f, 1}, {0.23f, 0.45f}, {0.88f, 1}, {0.23f, 0}, {0.88f, 0.5f}, 20,
                   14);

    GameObject& mc = canvas(root, "MediumRectangle", 101, false);
    p.mrec_canvas = &mc;
    GameObject& m = add(mc, "Ad");
    p.mrec_rect = &rect(m, {0, 0}, {0, 0}, {300, 250});
    p.mrec.build(m, {0, 0.36f}, {1, 1}, {0.05f, 0.17f}, {0.95f, 0.36f}, {0.05f, 0}, {0.95f, 0.17f},
                 22, 14);

    GameObject& fc = canvas(root, "FullScreen", 200, true);
    p.full_canvas = &fc;
    // The button's call holds a weak reference to this component, so it sits on the canvas and
    // lives as long as the button does.
    auto* fctl = fc.add_component<AdControls>();
    GameObject& dim = add(fc, "Dim");
    rect(dim, {0, 0}, {1, 1});
    image(dim, rgb(0x000000, 0.85f));
    GameObject& card = add(fc, "Card");
    rect(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {960, 600});
    p.full.build(card, {0, 0.34f}, {1, 1}, {0.05f, 0.18f}, {0.95f, 0.34f}, {0.05f, 0.04f},
                 {0.95f, 0.18f}, 56, 30);
    // Relies on the name given in Card::build(), which must have run by now.
    card.find_child("Badge")->set_active(false);  // the format label says it here
    GameObject& fmt = add(card, "Format");
    rect(fmt, {0, 1}, {0, 1}, {420, 40}, {230, -30});
    p.format_label = &text(fmt, 24, rgb(0xffffff), ui::TextAnchor::MiddleLeft, true);
    GameObject& cd = add(card, "Countdown");
    rect(cd, {1, 0}, {1, 0}, {360, 40}, {-200, 34});
    p.countdown = &text(cd, 24, rgb(0xffffff), ui::TextAnchor::MiddleRight, true);
    button(card, "Close", *fctl, "Close", {440, 260}, {64, 64}, rgb(0x222222, 0.9f), "X", 32);

    GameObject& cc = canvas(root, "ConsentForm", 300, true);
    p.consent_canvas = &cc;
    auto* cctl = cc.add_component<AdControls>();
    GameObject& cdim = add(cc, "Dim");
    rect(cdim, {0, 0}, {1, 1});
    image(cdim, rgb(0x0b1526, 0.8f));
    GameObject& dialog = add(cc, "Dialog");
    rect(dialog, {0.5f, 0.5f}, {0.5f, 0.5f}, {860, 480});
    image(dialog, rgb(0xf7f9fc));
    GameObject& title = add(dialog, "Title");
    // The anchors span the dialog's width, so the -80 is a difference: 860 - 80 leaves a title 780
    // units wide.
    rect(title, {0, 1}, {1, 1}, {-80, 70}, {0, -60});
    text(title, 40, rgb(0x10233f), ui::TextAnchor::MiddleCenter, true).text =
        "Your privacy choices";
    GameObject& body = add(dialog, "Body");
    rect(body, {0, 0.5f}, {1, 0.5f}, {-100, 170}, {0, 30});
    text(body, 24, rgb(0x2b3447), ui::TextAnchor::MiddleCenter).text =
        "Farebox and its ad partners would like to use data from this device to show you "
        "ads that suit you. You can also see ads that are not personalised.";
    button(dialog, "Consent", *cctl, "Consent", {180, -160}, {320, 72}, rgb(0x2eaa5c), "Consent",
           28);
    button(dialog, "DoNotConsent", *cctl, "DoNotConsent", {-180, -160}, {320, 72}, rgb(0x6c7a96),
           "Do not consent", 28);

    // All canvases start hidden, and show() turns on those that the state asks for.
    bc.set_active(false);
    mc.set_active(false);
    fc.set_active(false);
    cc.set_active(false);
}

// Defined here because Parts is incomplete in the header, and unique_ptr needs the full type to
// delete it.
Display::~Display() = default;

// Swapping in blank Parts clears the root handle, which makes every later show() return at once,
// and drops the raw pointers with it.
void Display::forget() {
    *parts_ = Parts{};
}

// Brings the widgets in line with the state. Content is set before a canvas is switched on, so an
// old creative does not appear first, and set_active() is called only when the value really
// changes.
void Display::show(const DisplayState& s) {
    Parts& p = *parts_;
    if (!p.root) return;  // the engine has ended the service's object
    const int sw = engine_.device().screen_width, sh = engine_.device().screen_height;
    auto place = [&](ui::RectTransform& r, const ShownView& v) {
        int w = 0, h = 0;
        v.size.resolve(sw, sh, w, h);
        const Vec2 a = anchor_of(v.position);
        // Using one point for both anchors and the pivot, with no offset, sets the view flush to
        // its edge: for BottomRight, the view's own bottom-right corner lands on the screen's.
        r.anchorMin = r.anchorMax = r.pivot = a;
        r.sizeDelta = {static_cast<float>(w), static_cast<float>(h)};
        r.anchoredPosition = {0, 0};
    };
    if (p.banner_canvas) {
        if (s.banner) {
            place(*p.banner_rect, *s.banner);
            p.banner.set(s.banner->creative);
        }
        if (p.banner_canvas->active_self() != s.banner.has_value())
            p.banner_canvas->set_active(s.banner.has_value());
    }
    if (p.mrec_canvas) {
        if (s.medium_rectangle) {
            place(*p.mrec_rect, *s.medium_rectangle);
            p.mrec.set(s.medium_rectangle->creative);
        }
        if (p.mrec_canvas->active_self() != s.medium_rectangle.has_value())
            p.mrec_canvas->set_active(s.medium_rectangle.has_value());
    }
    if (p.full_canvas) {
        if (s.full_screen) {
            p.full.set(s.full_screen_creative);
            const bool rewarded = s.full_screen_format == Format::Rewarded;
            p.format_label->text = rewarded                                  ? "Ad - rewarded video"
                                   : s.full_screen_format == Format::AppOpen ? "Ad - welcome back"
                                                                             : "Ad";
            if (rewarded) {
                // Rounds up, so 2.3 seconds left reads "3 s" and the reward is announced only at
                // zero. The tiny subtraction keeps a value such as 3.0000000001 from showing as 4.
                const int left = static_cast<int>(std::ceil(s.watch_left - 1e-9));
                p.countdown->text =
                    left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned";
            } else {
                // The same text widget serves all full-screen formats, so a countdown left by a
                // rewarded ad has to be cleared.
                p.countdown->text = "";
            }
        }
        if (p.full_canvas->active_self() != s.full_screen) p.full_canvas->set_active(s.full_screen);
    }
    if (p.consent_canvas && p.consent_canvas->active_self() != s.consent_form)
        p.consent_canvas->set_active(s.consent_form);
}

}  // namespace fb::ads
