/*
 * Loads TrueType files, bakes their glyphs into coverage atlases and decodes UTF-8 text into the
 * codepoints these use. FontLibrary finds a face by name and style, falling back to other faces
 * when a file won't load, and keeps one atlas per face and pixel size. An atlas starts with a
 * fixed range of characters and is baked again, at the same address, when a text brings in others
 * the font has. Its revision then goes up, because glyphs may have moved. Characters without a
 * glyph are drawn and measured as a question mark.
 */
#include "platform/render/font.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <stb_truetype.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/media/assets.h"

namespace fb::render {

// stb_truetype keeps a pointer to the font's bytes in here, so the mapping or the read buffer must
// live as long as the face.
struct FontFace::Info {
    stbtt_fontinfo font;
};

const Glyph& FontAtlas::glyph(int codepoint) const {
    if (codepoint >= kFirstGlyph + kGlyphCount)
        if (auto it = extra.find(codepoint); it != extra.end()) return it->second;
    if (codepoint < kFirstGlyph || codepoint >= kFirstGlyph + kGlyphCount) codepoint = '?';
    return glyphs[static_cast<std::size_t>(codepoint - kFirstGlyph)];
}

// Maps the file into memory if it can and otherwise reads it whole. On failure it returns null
// with error set, and the half-built face releases its mapping on the way out.
std::unique_ptr<FontFace> FontFace::load(const std::string& path, std::string& error) {
    std::unique_ptr<FontFace> f(new FontFace());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE,
                           fd, 0);
        if (map != MAP_FAILED) {
            f->mapped_ = map;
            f->mapped_size_ = static_cast<std::size_t>(st.st_size);
            f->bytes_ = static_cast<const unsigned char*>(map);
        }
    }
    // The mapping stays valid after its descriptor is closed.
    if (fd >= 0) ::close(fd);
    if (!f->bytes_) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read font file " + path;
            return nullptr;
        }
        f->read_.assign(std::istreambuf_iterator<char>(in), {});
        f->bytes_ = f->read_.data();
    }
    // stb_truetype trusts the offsets in the file: nothing shorter than its table directory.
    const std::size_t size = f->mapped_ ? f->mapped_size_ : f->read_.size();
    f->info_ = std::make_unique<Info>();
    // The size test comes first so that stb_truetype is not called at all on an empty or tiny
    // file.
    if (size < 12 || !stbtt_InitFont(&f->info_->font, f->bytes_,
                                     stbtt_GetFontOffsetForIndex(f->bytes_, 0))) {
        error = "not a TrueType font: " + path;
        return nullptr;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info_->font, &ascent, &descent, &gap);
    f->ascent_ = static_cast<float>(ascent);
    f->descent_ = static_cast<float>(descent);
    f->line_gap_ = static_cast<float>(gap);
    // Advances are cached in unscaled font units, so one table serves all pixel sizes.
    f->advances_.resize(kGlyphCount);
    for (int i = 0; i < kGlyphCount; ++i) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&f->info_->font, kFirstGlyph + i, &advance, &bearing);
        f->advances_[static_cast<std::size_t>(i)] = static_cast<float>(advance);
    }
    return f;
}

FontFace::~FontFace() {
    if (mapped_) ::munmap(mapped_, mapped_size_);
}

// Pixels per font unit: with 2048 units to the em, a size of 16 gives 16 / 2048 = 0.0078125.
float FontFace::scale_for(float pixel_size) const {
    return stbtt_ScaleForMappingEmToPixels(&info_->font, pixel_size);
}

float FontFace::advance_units(int codepoint) const {
    // Characters above the cached range are looked up in the font on each call. One it lacks takes
    // the question mark's width, matching what FontAtlas::glyph falls back to.
    if (codepoint >= kFirstGlyph + kGlyphCount && has_glyph(codepoint)) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info_->font, codepoint, &advance, &bearing);
        return static_cast<float>(advance);
    }
    if (codepoint < kFirstGlyph || codepoint >= kFirstGlyph + kGlyphCount) codepoint = '?';
    return advances_[static_cast<std::size_t>(codepoint - kFirstGlyph)];
}

float FontFace::kern_units(int left, int right) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&info_->font, left, right));
}

bool FontFace::has_glyph(int codepoint) const {
    // Glyph index 0 is the font's missing-glyph entry.
    return stbtt_FindGlyphIndex(&info_->font, codepoint) != 0;
}

std::unique_ptr<FontAtlas> FontFace::bake(int pixel_size, const std::vector<int>& extra) const {
    auto atlas = std::make_unique<FontAtlas>();
    atlas->pixel_size = pixel_size;
    std::vector<stbtt_packedchar> packed(kGlyphCount);
    // A copy, because stb's range takes a non-const pointer to the codepoints.
    std::vector<int> more(extra);
    std::vector<stbtt_packedchar> packed_more(more.size());
    stbtt_pack_range ranges[2] = {};
    // The macro negates the size, which makes stb scale by the em square instead of ascent to
    // descent. scale_for uses the same scale, so metrics and bitmaps agree.
    ranges[0].font_size = STBTT_POINT_SIZE(static_cast<float>(pixel_size));
    ranges[0].first_unicode_codepoint_in_range = kFirstGlyph;
    ranges[0].num_chars = kGlyphCount;
    ranges[0].chardata_for_range = packed.data();
    ranges[1].font_size = ranges[0].font_size;
    ranges[1].array_of_unicode_codepoints = more.data();
    ranges[1].num_chars = static_cast<int>(more.size());
    ranges[1].chardata_for_range = packed_more.data();
    // Grow the atlas until every glyph fits.
    for (int side = 256;; side *= 2) {
        atlas->width = atlas->height = side;
        atlas->coverage.assign(static_cast<std::size_t>(side) * side, 0);
        stbtt_pack_context pc;
        // One texel of padding keeps neighbouring glyphs from bleeding into each other under
        // filtering.
        if (!stbtt_PackBegin(&pc, atlas->coverage.data(), side, side, 0, 1, nullptr)) break;
        const int ok = stbtt_PackFontRanges(&pc, bytes_, 0, ranges, more.empty() ? 1 : 2);
        stbtt_PackEnd(&pc);
        // Sides run 256, 512, 1024, 2048, 4096; at the last the loop ends even if some glyphs did
        // not fit.
        if (ok || side >= 4096) break;
    }
    // The packer fills rows from the top: the atlas ends below its lowest glyph, so a size that
    // just misses one square does not pay for the empty half of the next.
    int used_rows = 1;
    for (const auto& p : packed) used_rows = std::max<int>(used_rows, p.y1 + 1);
    for (const auto& p : packed_more) used_rows = std::max<int>(used_rows, p.y1 + 1);
    // With the lowest y1 at 300 in a 512 square, 301 rows remain. Cutting the end off the buffer
    // is enough because rows are stored top to bottom and the width is unchanged.
    atlas->height = std::min(atlas->height, used_rows);
    atlas->coverage.resize(static_cast<std::size_t>(atlas->width) * atlas->height);
    atlas->coverage.shrink_to_fit();
    atlas->glyphs.resize(kGlyphCount);
    for (int i = 0; i < kGlyphCount; ++i) {
        const auto& p = packed[static_cast<std::size_t>(i)];
        atlas->glyphs[static_cast<std::size_t>(i)] = {p.x0,   p.y0,    p.x1,    p.y1,      p.xoff,
                                                      p.yoff, p.xoff2, p.yoff2, p.xadvance};
    }
    for (std::size_t i = 0; i < more.size(); ++i) {
        const auto& p = packed_more[i];
        atlas->extra[more[i]] = {p.x0,   p.y0,    p.x1,    p.y1,      p.xoff,
                                 p.yoff, p.xoff2, p.yoff2, p.xadvance};
    }
    const float s = scale_for(static_cast<float>(pixel_size));
    atlas->ascent = ascent_ * s;
    atlas->descent = descent_ * s;
    atlas->line_height = line_height(static_cast<float>(pixel_size));
    return atlas;
}

namespace {
std::string font_path(std::string_view file_stem) {
    const std::string file = std::string(file_stem) + ".ttf";
    const auto in_assets = media::assets_dir() / "fonts" / file;
    if (std::filesystem::exists(in_assets)) return in_assets.string();
    return "/usr/share/fonts/truetype/dejavu/" + file;
}
}  // namespace

// The search goes from name with style to the plain name, then DejaVuSans, then null. The
// recursion ends because each call either drops the style or moves to DejaVuSans, which has no
// further fallback.
const FontFace* FontLibrary::face(std::string_view name, std::string_view style, Log& log) {
    const std::string key = std::string(name) + std::string(style);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    if (auto it = reported_.find(key); it != reported_.end()) {
        // Known to be missing: the fallback chosen the first time.
        if (!style.empty()) return face(name, "", log);
        return name == "DejaVuSans" ? nullptr : face("DejaVuSans", "", log);
    }
    std::string error;
    auto f = FontFace::load(font_path(key), error);
    if (f) return faces_.emplace(key, std::move(f)).first->second.get();
    // Marked before falling back, so each missing key is tried and logged once.
    reported_[key] = true;
    if (!style.empty()) {
        log.error("Text: font \"" + key + "\": " + error + "; drawing with \"" + std::string(name) +
                  "\"");
        return face(name, "", log);
    }
    log.error("Text: font \"" + key + "\": " + error +
              (name == "DejaVuSans" ? std::string("; no text can be drawn")
                                    : std::string("; drawing with DejaVuSans")));
    return name == "DejaVuSans" ? nullptr : face("DejaVuSans", "", log);
}

FontAtlas& FontLibrary::atlas(const FontFace& face, int pixel_size, const std::vector<int>& text) {
    auto& slot = atlases_[{&face, pixel_size}];
    if (!slot) slot = face.bake(pixel_size);
    // Characters beyond Latin-1 join the atlas the first time a text uses them.
    std::vector<int> missing;
    // Characters the font lacks are left out; otherwise a text containing one would cause a new
    // bake on every call.
    for (int cp : text)
        if (cp >= kFirstGlyph + kGlyphCount && !slot->extra.count(cp) && face.has_glyph(cp) &&
            std::find(missing.begin(), missing.end(), cp) == missing.end())
            missing.push_back(cp);
    if (!missing.empty()) {
        // The new bake replaces the whole atlas, so characters added earlier must be listed again
        // or their texts would lose them.
        for (const auto& [cp, glyph] : slot->extra) missing.push_back(cp);
        std::sort(missing.begin(), missing.end());
        // Baked again in place: texts hold on to the atlas and lay out anew on the revision.
        FontAtlas fresh = std::move(*face.bake(pixel_size, missing));
        fresh.revision = slot->revision + 1;
        fresh.gl_texture = slot->gl_texture;  // the renderer fills it again
        *slot = std::move(fresh);
        ++rebakes_;
    }
    return *slot;
}

std::vector<FontAtlas*> FontLibrary::atlases() {
    std::vector<FontAtlas*> out;
    for (auto& [key, a] : atlases_) out.push_back(a.get());
    return out;
}

std::vector<int> decode_utf8(std::string_view s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces, or -1 if it cannot start
        // a character.
        const int n = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : -1;
        // The mask keeps the lead byte's payload bits. For C3 A9, n is 1, C3 & 1F gives 3, and (3
        // << 6) | 29 gives E9, the letter é.
        int cp = n <= 0 ? c : c & (0x3F >> n);
        bool bad = n < 0;
        for (int k = 1; !bad && k <= n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                bad = true;
            else
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Only one byte is skipped, so decoding resumes at the next one: a text ending in a
        // cut-off E2 82 gives two question marks.
        if (bad) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(n) + 1;
    }
    return out;
}

}  // namespace fb::render
