// The placed glyphs of every Text the UI renderer draws, kept from frame to frame and laid out
// again only when something they depend on changes (the string, font, size, best fit,
// alignment, rectangle or scale). Owned by the UI renderer; pure computation, no GL.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/text_layout.h"

namespace fb {
class Log;
}

namespace fb::render {

class FontLibrary;

class TextCache {
  public:
    explicit TextCache(FontLibrary& fonts) : fonts_(fonts) {}

    struct Glyphs {
        FontAtlas* atlas = nullptr;  ///< the atlas the quads sample
        std::vector<PlacedGlyph> quads;
    };
    /// The glyphs of `text` laid out in `box` (pixels) at `scale` (canvas units to pixels), or
    /// nullptr when it has nothing to draw (an empty string, or no font can be read at all).
    const Glyphs* glyphs(const ui::Text& text, ui::Rect box, float scale, Log& log);
    /// Forgets the texts not asked for since the last call (hidden or destroyed ones). Call
    /// once per drawn frame.
    void end_frame();
    /// How many times a text has been laid out (a text that stays the same is laid out once).
    std::size_t layouts() const { return layouts_; }

  private:
    struct Entry {
        // What the layout was made from.
        std::string text, font;
        ui::FontStyle style{};
        int font_size = 0, best_fit_min = 0, best_fit_max = 0;
        bool best_fit = false;
        ui::TextAnchor alignment{};
        ui::Rect box;
        float scale = 0;
        int atlas_revision = 0;  // the atlas grows when a text brings new characters
        // The layout, and whether it was asked for since the last end_frame().
        Glyphs glyphs;
        bool drawable = false;
        bool used = false;
    };
    static bool made_from(const Entry& e, const ui::Text& text, ui::Rect box, float scale);
    void lay_out(Entry& e, const ui::Text& text, ui::Rect box, float scale, Log& log);

    FontLibrary& fonts_;
    // By widget; each entry is checked against the widget's current inputs, so a new Text at a
    // freed one's address simply gets laid out again.
    std::unordered_map<const ui::Text*, Entry> entries_;
    std::size_t layouts_ = 0;
};

}  // namespace fb::render
