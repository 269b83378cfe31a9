/*
 * Keeps one laid-out entry per Text widget and reuses it while its recorded inputs still match. A
 * request goes through glyphs(), which compares the entry with made_from(), calls lay_out() on a
 * mismatch and marks the entry as used; end_frame() then drops the entries that were not marked.
 * The quads point into a shared atlas, so an entry also goes stale when that atlas is baked again.
 */
#include "platform/render/text_cache.h"

#include <algorithm>

#include "platform/render/font.h"

namespace fb::render {

namespace {
const char* style_suffix(ui::FontStyle style) {
    switch (style) {
        case ui::FontStyle::Bold:
            return "-Bold";
        case ui::FontStyle::Italic:
            return "-Oblique";
        case ui::FontStyle::BoldAndItalic:
            return "-BoldOblique";
        case ui::FontStyle::Normal:
            break;
    }
    return "";
}
}  // namespace

bool TextCache::made_from(const Entry& e, const ui::Text& text, ui::Rect box, float scale) {
    if (e.glyphs.atlas && e.glyphs.atlas->revision != e.atlas_revision) return false;
    return e.box == box && e.scale == scale && e.font_size == text.fontSize &&
           e.style == text.fontStyle && e.alignment == text.alignment &&
           e.best_fit == text.bestFit && e.best_fit_min == text.bestFitMinSize &&
           e.best_fit_max == text.bestFitMaxSize && e.text == text.text && e.font == text.font;
}

void TextCache::lay_out(Entry& e, const ui::Text& text, ui::Rect box, float scale, Log& log) {
    ++layouts_;
    // The inputs are recorded before the early returns below, so an empty string or a missing font
    // also matches next time and is not tried again each frame.
    e.text = text.text;
    e.font = text.font;
    e.style = text.fontStyle;
    e.font_size = text.fontSize;
    e.best_fit = text.bestFit;
    e.best_fit_min = text.bestFitMinSize;
    e.best_fit_max = text.bestFitMaxSize;
    e.alignment = text.alignment;
    e.box = box;
    e.scale = scale;
    e.glyphs.quads.clear();
    e.glyphs.atlas = nullptr;
    e.drawable = false;
    if (text.text.empty()) return;
    const FontFace* face = fonts_.face(text.font, style_suffix(text.fontStyle), log);
    if (!face) return;
    const std::vector<int> codepoints = decode_utf8(text.text);
    const int px = std::clamp(text_pixel_size(*face, codepoints, text, scale, box), 1, 512);
    FontAtlas& atlas = fonts_.atlas(*face, px, codepoints);
    const auto lines = wrap_text(*face, codepoints, static_cast<float>(px), box.width);
    place_glyphs(atlas, lines, box, text.alignment, e.glyphs.quads);
    e.glyphs.atlas = &atlas;
    // Read after fonts_.atlas() has been given this text's characters, as adding them may itself
    // raise the revision.
    e.atlas_revision = atlas.revision;
    e.drawable = true;
}

const TextCache::Glyphs* TextCache::glyphs(const ui::Text& text, ui::Rect box, float scale,
                                           Log& log) {
    // A new entry stands for an empty string, which draws nothing: right until compared.
    Entry& e = entries_[&text];
    if (!made_from(e, text, box, scale)) lay_out(e, text, box, scale, log);
    // Marked even when there is nothing to draw, so that the entry and its recorded inputs last.
    e.used = true;
    return e.drawable ? &e.glyphs : nullptr;
}

void TextCache::end_frame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.used) {
            // Clearing the mark gives the entry one more frame: a text last asked for in frame 5
            // survives that frame's call and is erased by the next.
            it->second.used = false;
            ++it;
        } else {
            it = entries_.erase(it);
        }
    }
}

}  // namespace fb::render
