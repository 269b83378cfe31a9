/*
 * Turns decoded text into positioned glyph quads in three steps that share the same font metrics.
 * text_pixel_size() picks the size, with best fit by wrapping the text at trial sizes; wrap_text()
 * then breaks it into lines with their widths and kerning; place_glyphs() walks those lines with a
 * pen and emits a rectangle and atlas coordinates for each visible glyph. The lines and the atlas
 * must be for the same pixel size, or widths and glyphs disagree.
 */
#include "platform/render/text_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/render/font.h"

namespace fb::render {

std::vector<TextLine> wrap_text(const FontFace& face, const std::vector<int>& text,
                                float pixel_size, float max_width) {
    const float s = face.scale_for(pixel_size);
    // There is at least one line from the start: empty text gives one empty line, and a final line
    // break adds another.
    std::vector<TextLine> lines(1);
    std::size_t word_start = 0;  // index in the current line where the current word begins
    float word_start_width = 0;
    for (int cp : text) {
        TextLine* line = &lines.back();
        if (cp == '\n') {
            lines.emplace_back();
            word_start = 0;
            word_start_width = 0;
            continue;
        }
        if (cp == '\r') continue;
        const float kern =
            line->codepoints.empty() ? 0.0f : face.kern_units(line->codepoints.back(), cp) * s;
        const float advance = face.advance_units(cp) * s + kern;
        // A space does not wrap, even past the limit. It marks where the next word begins, the one
        // place where the line can later be broken.
        if (cp == ' ') {
            line->codepoints.push_back(cp);
            line->kerns.push_back(kern);
            line->width += advance;
            word_start = line->codepoints.size();
            word_start_width = line->width;
            continue;
        }
        // Needs a space earlier on the line, so a word that fills the line alone runs on past the
        // limit. With 10-pixel characters and a limit of 50, "ab cdef" overflows at "e": "cd"
        // moves down with width 20, "ab" stays with width 20, and "ef" follows on the new line.
        if (line->width + advance > max_width && word_start > 0) {
            // Move the word begun on this line to a new one; drop the spaces before it.
            TextLine next;
            next.codepoints.assign(line->codepoints.begin() + static_cast<long>(word_start),
                                   line->codepoints.end());
            next.kerns.assign(line->kerns.begin() + static_cast<long>(word_start),
                              line->kerns.end());
            next.width = line->width - word_start_width;
            if (!next.kerns.empty()) {  // a line's first character has no left neighbour
                next.width -= next.kerns.front();
                next.kerns.front() = 0;
            }
            line->codepoints.resize(word_start);
            line->kerns.resize(word_start);
            line->width = word_start_width;
            while (!line->codepoints.empty() && line->codepoints.back() == ' ') {
                // Takes back just what the space added, its advance and its own kern, so the width
                // matches the characters left.
                line->width -= face.advance_units(' ') * s + line->kerns.back();
                line->codepoints.pop_back();
                line->kerns.pop_back();
            }
            lines.push_back(std::move(next));
            line = &lines.back();
            word_start = 0;
            word_start_width = 0;
            line->codepoints.push_back(cp);
            // The left neighbour may have changed: when the overflowing character starts its word,
            // the new line is empty and the kern against the dropped space no longer applies.
            const float k =
                line->codepoints.size() > 1
                    ? face.kern_units(line->codepoints[line->codepoints.size() - 2], cp) * s
                    : 0.0f;
            line->kerns.push_back(k);
            line->width += advance - kern + k;
            continue;
        }
        line->codepoints.push_back(cp);
        line->kerns.push_back(kern);
        line->width += advance;
    }
    return lines;
}

namespace {
bool fits(const FontFace& face, const std::vector<int>& text, float px, ui::Rect box) {
    const auto lines = wrap_text(face, text, px, box.width);
    // Half a pixel of slack keeps rounding in the metrics from rejecting a size that fits.
    if (face.line_height(px) * static_cast<float>(lines.size()) > box.height + 0.5f) return false;
    // Wrapping leaves an overlong word whole, so the widths need a check of their own.
    for (const auto& l : lines)
        if (l.width > box.width + 0.5f) return false;
    return true;
}
}  // namespace

int text_pixel_size(const FontFace& face, const std::vector<int>& text, const ui::Text& widget,
                    float scale, ui::Rect box) {
    auto px = [&](int size) { return std::max(1, static_cast<int>(std::lround(size * scale))); };
    if (!widget.bestFit) return px(widget.fontSize);
    const int lo = std::max(1, widget.bestFitMinSize);
    const int hi = std::max(lo, widget.bestFitMaxSize);
    // Largest fitting size by bisection (fitting is monotone in the size).
    if (!fits(face, text, static_cast<float>(px(lo)), box)) return px(lo);
    int good = lo, bad = hi + 1;
    if (fits(face, text, static_cast<float>(px(hi)), box)) return px(hi);
    bad = hi;
    // Keeps `good` fitting and `bad` not fitting until they are neighbours. From 10 and 40 at
    // scale 1, with 22 the largest that fits, the middles are 25, 17, 21, 23 and 22.
    while (bad - good > 1) {
        const int mid = (good + bad) / 2;
        (fits(face, text, static_cast<float>(px(mid)), box) ? good : bad) = mid;
    }
    return px(good);
}

void place_glyphs(const FontAtlas& atlas, const std::vector<TextLine>& lines, ui::Rect box,
                  ui::TextAnchor alignment, std::vector<PlacedGlyph>& out) {
    // Relies on the anchors being numbered row by row, three to a row: 5 gives column 2 and row 1,
    // the middle right.
    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    const float block = atlas.line_height * static_cast<float>(lines.size());
    // A block taller than the box spills out at the bottom when aligned to the top, at both ends
    // when centred, and at the top when aligned to the bottom.
    float top = box.y + box.height;  // y of the block's top edge (bottom-left origin)
    if (row == 1) top = box.y + (box.height + block) * 0.5f;
    if (row == 2) top = box.y + block;
    const float inv_w = 1.0f / static_cast<float>(atlas.width);
    const float inv_h = 1.0f / static_cast<float>(atlas.height);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        float pen = box.x;
        if (column == 1) pen = box.x + (box.width - line.width) * 0.5f;
        if (column == 2) pen = box.x + box.width - line.width;
        // With top 100, line height 20 and ascent 15, the baselines fall at 85 and 65. Rounding
        // puts each line on whole pixels.
        const float baseline =
            std::round(top - atlas.line_height * static_cast<float>(i) - atlas.ascent);
        pen = std::round(pen);
        for (std::size_t k = 0; k < line.codepoints.size(); ++k) {
            const int cp = line.codepoints[k];
            if (k < line.kerns.size()) pen += line.kerns[k];
            const Glyph& g = atlas.glyph(cp);
            // A glyph without area, such as a space, emits no quad but still moves the pen.
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                const float x0 = pen + g.xoff, x1 = pen + g.xoff2;
                // The glyph offsets count downward from the baseline while the screen's y runs
                // upward, hence the subtraction.
                const float y_top = baseline - g.yoff, y_bottom = baseline - g.yoff2;
                out.push_back({{x0, y_bottom, x1 - x0, y_top - y_bottom},
                               g.x0 * inv_w,
                               g.y0 * inv_h,
                               g.x1 * inv_w,
                               g.y1 * inv_h});
            }
            pen += g.xadvance;
        }
    }
}

}  // namespace fb::render
