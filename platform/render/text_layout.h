// Lays a Text widget's string out in its rectangle: word wrap at the rectangle's width, line
// breaks, alignment, and best fit (the largest size in a range that fits). Pure computation over
// font metrics; the text cache keeps each Text's placed glyphs and the UI renderer draws them.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"

namespace fb::render {

class FontFace;
struct FontAtlas;

struct TextLine {
    std::vector<int> codepoints;
    std::vector<float> kerns;  ///< pixels added before each codepoint (kerning; may be empty)
    float width = 0;           ///< pixels
};

/// Breaks `text` into lines no wider than `max_width` pixels at `pixel_size` (a word wider than
/// the line stays whole on its own line), with the face's kerning between neighbours.
std::vector<TextLine> wrap_text(const FontFace& face, const std::vector<int>& text,
                                float pixel_size, float max_width);

/// The pixel size a Text draws at: its font size × `scale`, or with best fit the largest size
/// in [bestFitMinSize, bestFitMaxSize] (× `scale`) whose wrapped lines fit `box`.
int text_pixel_size(const FontFace& face, const std::vector<int>& text, const ui::Text& widget,
                    float scale, ui::Rect box);

struct PlacedGlyph {
    ui::Rect screen;       ///< pixels, origin bottom-left
    float u0, v0, u1, v1;  ///< atlas coordinates (v from the atlas's top)
};

/// Places the glyphs of `lines` (laid out with `atlas`'s size) in `box` by `alignment`.
void place_glyphs(const FontAtlas& atlas, const std::vector<TextLine>& lines, ui::Rect box,
                  ui::TextAnchor alignment, std::vector<PlacedGlyph>& out);

}  // namespace fb::render
