// Fonts for drawn text: TrueType faces (DejaVu from the system, or assets/fonts) measured
// unscaled for layout, and glyph atlases baked per pixel size with stb_truetype. The font
// library is owned by the UI renderer and keeps every face and atlas it has made.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fb {
class Log;
}

namespace fb::render {

/// Codepoints every atlas holds from the start: printable ASCII. Any other character a text
/// uses (accented letters too) is added to the atlas when first asked for (FontLibrary::atlas);
/// one the face lacks draws as '?'.
constexpr int kFirstGlyph = 32, kGlyphCount = 95;

struct Glyph {
    std::uint16_t x0, y0, x1, y1;    ///< in the atlas, pixels from its top-left
    float xoff, yoff, xoff2, yoff2;  ///< quad corners from the pen position (y down)
    float xadvance;
};

/// Glyph coverage for one face at one pixel size (em size).
struct FontAtlas {
    int pixel_size = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;              ///< width × height, rows from the top
    std::vector<Glyph> glyphs;                       ///< kGlyphCount, from kFirstGlyph
    std::map<int, Glyph> extra;                      ///< characters beyond Latin-1
    int revision = 0;                                ///< grows when baked again with more
    int uploaded_revision = -1;                      ///< the revision the renderer uploaded
    float ascent = 0, descent = 0, line_height = 0;  ///< pixels (descent negative)
    unsigned gl_texture = 0;                         ///< set by the renderer once uploaded
    const Glyph& glyph(int codepoint) const;
};

/// One TrueType face: file bytes and unscaled metrics.
class FontFace {
  public:
    /// Loads a .ttf file; nullptr with `error` set when it cannot.
    static std::unique_ptr<FontFace> load(const std::string& path, std::string& error);
    ~FontFace();

    /// Pixels per font unit for an em of `pixel_size`.
    float scale_for(float pixel_size) const;
    /// Advance of a codepoint in font units.
    float advance_units(int codepoint) const;
    /// The kerning between two neighbours in font units (negative pulls them together).
    float kern_units(int left, int right) const;
    /// Whether the face has a glyph for the codepoint.
    bool has_glyph(int codepoint) const;
    /// Ascent, descent (negative) and line gap in font units.
    float ascent_units() const { return ascent_; }
    float descent_units() const { return descent_; }
    float line_gap_units() const { return line_gap_; }
    /// Baseline to baseline, in pixels, for an em of `pixel_size`.
    float line_height(float pixel_size) const {
        return (ascent_ - descent_ + line_gap_) * scale_for(pixel_size);
    }
    /// Bakes the atlas of one pixel size: printable ASCII and the `extra` codepoints.
    std::unique_ptr<FontAtlas> bake(int pixel_size, const std::vector<int>& extra = {}) const;

  private:
    FontFace() = default;
    // The file mapped read-only: only the tables and outlines used are paged in, a fraction
    // of the file. Read into `read_` where it cannot be mapped.
    const unsigned char* bytes_ = nullptr;
    void* mapped_ = nullptr;
    std::size_t mapped_size_ = 0;
    std::vector<unsigned char> read_;
    struct Info;
    std::unique_ptr<Info> info_;
    std::vector<float> advances_;
    float ascent_ = 0, descent_ = 0, line_gap_ = 0;
};

class FontLibrary {
  public:
    /// The face for a Text's font name ("DejaVuSans") and style suffix ("", "-Bold",
    /// "-Oblique", "-BoldOblique"), from assets/fonts or the system's DejaVu folder. A missing
    /// style falls back to the plain face, an unknown name to DejaVuSans, each logged once.
    /// nullptr only when no font file can be read at all.
    const FontFace* face(std::string_view name, std::string_view style, Log& log);
    /// The atlas of `face` at `pixel_size` (baked on first use), holding every codepoint of
    /// `text` the face has (baked again, with a new revision, when one is missing).
    FontAtlas& atlas(const FontFace& face, int pixel_size, const std::vector<int>& text = {});
    /// Every atlas baked so far (for releasing their textures).
    std::vector<FontAtlas*> atlases();
    /// How many times an atlas was baked again with more characters.
    int rebakes() const { return rebakes_; }

  private:
    std::map<std::string, std::unique_ptr<FontFace>, std::less<>> faces_;
    std::map<std::string, bool, std::less<>> reported_;
    std::map<std::pair<const FontFace*, int>, std::unique_ptr<FontAtlas>> atlases_;
    int rebakes_ = 0;
};

/// Decodes UTF-8 into codepoints (a malformed byte reads as '?').
std::vector<int> decode_utf8(std::string_view text);

}  // namespace fb::render
