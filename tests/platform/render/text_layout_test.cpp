// Laying text out in widget rectangles with the real DejaVu font: wrapping, best fit and
// alignment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/render/font.h"
#include "platform/render/text_layout.h"

namespace fb::render {
namespace {

// Measures wrapped lines, fitted sizes and placed glyph rectangles with a real font. The fixture
// looks up one face per test, and a null face stops the test before its body, because a fatal
// failure in SetUp does that. Text goes through decode_utf8 to code points and through wrap_text
// to lines; where glyphs are placed, the atlas must have the pixel size the lines were wrapped at.
// The last two tests need no fixture and feed broken files and raw bytes straight to the loader
// and the decoder.
struct TextLayoutTest : ::testing::Test {
    Log log;
    FontLibrary fonts;
    const FontFace* face = nullptr;
    void SetUp() override {
        face = fonts.face("DejaVuSans", "", log);
        ASSERT_NE(face, nullptr) << "fonts-dejavu-core provides DejaVuSans.ttf";
    }
};

TEST_F(TextLayoutTest, WrapsAtWordsWithinTheWidthAndKeepsLineBreaks) {
    const auto text = decode_utf8("Drive the bus to the stop\nand pick up the passengers");
    const auto lines = wrap_text(*face, text, 20, 150);
    // The text holds one line break, so splitting there alone would give two lines; four or more
    // show that the width was applied too.
    ASSERT_GE(lines.size(), 4u);
    for (const auto& l : lines) {
        EXPECT_LE(l.width, 150);
        ASSERT_FALSE(l.codepoints.empty());
        EXPECT_NE(l.codepoints.front(), ' ');
        EXPECT_NE(l.codepoints.back(), ' ');
    }
    // At 40 px the word is far wider than 10, so a caller can get back a line wider than the width
    // it passed.
    const auto one_word = wrap_text(*face, decode_utf8("Unbreakable"), 40, 10);
    EXPECT_EQ(one_word.size(), 1u) << "a word wider than the line stays whole";
}

TEST_F(TextLayoutTest, BestFitPicksTheLargestSizeThatFitsWithinItsRange) {
    ui::Text t;
    t.text = "LEVEL COMPLETE";
    t.bestFit = true;
    t.bestFitMinSize = 10;
    t.bestFitMaxSize = 60;
    const auto cps = decode_utf8(t.text);
    const int small = text_pixel_size(*face, cps, t, 1, {0, 0, 120, 40});
    const int large = text_pixel_size(*face, cps, t, 1, {0, 0, 600, 200});
    EXPECT_LT(small, large);
    EXPECT_EQ(large, 60) << "capped at the largest size";
    // Wrapping again at the chosen size gives the line count; that many scaled line heights must
    // stay within the box height of 40, with half a pixel for rounding.
    const auto lines = wrap_text(*face, cps, static_cast<float>(small), 120);
    const float s = face->scale_for(static_cast<float>(small));
    EXPECT_LE((face->ascent_units() - face->descent_units() + face->line_gap_units()) * s *
                  static_cast<float>(lines.size()),
              40.5f);
    // No size fits a 1 by 1 box, so the minimum of 10 is taken and multiplied by the canvas scale
    // 2, giving 20.
    EXPECT_EQ(text_pixel_size(*face, cps, t, 2, {0, 0, 1, 1}), 20)
        << "nothing fits: the smallest size, times the canvas scale";
    t.bestFit = false;
    t.fontSize = 14;
    EXPECT_EQ(text_pixel_size(*face, cps, t, 1.5f, {0, 0, 1, 1}), 21);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheTextInItsRectangle) {
    FontAtlas& atlas = fonts.atlas(*face, 24);
    const ui::Rect box{100, 100, 400, 200};
    const auto lines = wrap_text(*face, decode_utf8("Coins"), 24, box.width);
    // Joins the glyph rectangles into one that bounds the visible text. It starts from the first
    // glyph, so the text must place at least one.
    auto extent = [&](ui::TextAnchor a) {
        std::vector<PlacedGlyph> glyphs;
        place_glyphs(atlas, lines, box, a, glyphs);
        ui::Rect r = glyphs.front().screen;
        float x1 = r.x + r.width, y1 = r.y + r.height;
        for (const auto& g : glyphs) {
            r.x = std::min(r.x, g.screen.x);
            r.y = std::min(r.y, g.screen.y);
            x1 = std::max(x1, g.screen.x + g.screen.width);
            y1 = std::max(y1, g.screen.y + g.screen.height);
        }
        return ui::Rect{r.x, r.y, x1 - r.x, y1 - r.y};
    };
    const ui::Rect upper_left = extent(ui::TextAnchor::UpperLeft);
    EXPECT_NEAR(upper_left.x, box.x, 4);
    // Y grows upwards: the top of the box is 100 + 200 = 300, where upper text ends, while lower
    // text starts near y = 100.
    EXPECT_NEAR(upper_left.y + upper_left.height, box.y + box.height, 8);
    const ui::Rect centre = extent(ui::TextAnchor::MiddleCenter);
    EXPECT_NEAR(centre.center().x, box.center().x, 2);
    EXPECT_NEAR(centre.center().y, box.center().y, 6);
    const ui::Rect lower_right = extent(ui::TextAnchor::LowerRight);
    EXPECT_NEAR(lower_right.x + lower_right.width, box.x + box.width, 4);
    EXPECT_GT(lower_right.y, box.y - 8);
    EXPECT_LT(lower_right.y, box.y + 8);
}

TEST_F(TextLayoutTest, AMissingFontOrStyleIsReportedOnceAndDrawnWithAFallback) {
    EXPECT_EQ(fonts.face("NoSuchFont", "", log), face);
    EXPECT_EQ(fonts.face("NoSuchFont", "", log), face);
    EXPECT_EQ(log.count_errors(), 1u);
    EXPECT_TRUE(log.contains("Text: font \"NoSuchFont\": cannot read font file"));
    const FontFace* bold = fonts.face("DejaVuSans", "-Bold", log);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(bold, face);
    // An unknown style falls back to the plain face. The count then stands at 2, so finding the
    // bold face logged no error.
    EXPECT_EQ(fonts.face("DejaVuSans", "-Wide", log), face);
    EXPECT_EQ(log.count_errors(), 2u);
}

TEST_F(TextLayoutTest, KerningPullsPairsLikeAVTogether) {
    const float px = 40;
    // The width without kerning: both advances are in font units, so their sum is scaled to 40 px
    // before it is compared.
    const float apart = (face->advance_units('A') + face->advance_units('V')) * face->scale_for(px);
    const auto lines = wrap_text(*face, decode_utf8("AV"), px, 1000);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].width, apart - 1) << "DejaVu kerns A and V";
    // Placed glyphs follow the kerned pen: V starts closer to A than its plain advance.
    const FontAtlas& atlas = fonts.atlas(*face, 40);
    std::vector<PlacedGlyph> kerned, plain;
    place_glyphs(atlas, lines, {0, 0, 1000, 100}, ui::TextAnchor::UpperLeft, kerned);
    TextLine unkerned = lines[0];
    unkerned.kerns.clear();
    place_glyphs(atlas, {unkerned}, {0, 0, 1000, 100}, ui::TextAnchor::UpperLeft, plain);
    ASSERT_EQ(kerned.size(), 2u);
    EXPECT_LT(kerned[1].screen.x, plain[1].screen.x - 1);
}

TEST_F(TextLayoutTest, CharactersBeyondLatin1JoinTheAtlasWhenATextUsesThem) {
    // Greek, Cyrillic, Polish and a euro sign: all in DejaVu Sans, none in Latin-1.
    const auto text = decode_utf8("Ω Ж ł €");
    FontAtlas& before = fonts.atlas(*face, 30);
    // Copied by value, because before and after refer to the same atlas and a reference would show
    // the new revision on both sides.
    const int revision = before.revision;
    EXPECT_EQ(&before.glyph(0x3A9), &before.glyph('?')) << "not baked yet: drawn as '?'";
    FontAtlas& after = fonts.atlas(*face, 30, text);
    EXPECT_EQ(&before, &after) << "the atlas grows in place, so texts may keep it";
    EXPECT_GT(after.revision, revision);
    for (int cp : {0x3A9, 0x416, 0x142, 0x20AC}) {
        const Glyph& g = after.glyph(cp);
        EXPECT_NE(&g, &after.glyph('?')) << cp;
        EXPECT_GT(g.x1, g.x0) << cp;
    }
    EXPECT_EQ(fonts.atlas(*face, 30, text).revision, after.revision) << "baked once";
    EXPECT_NE(&after.glyph('A'), &after.glyph('?')) << "Latin-1 stays";
}

TEST(FontFace, AnEmptyOrCutShortFileIsRefusedNamingIt) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("farebox_font_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The explicit length 5 is needed because the bytes begin with a zero, where a plain C string
    // would end.
    for (const std::string bytes : {std::string(), std::string("\0\1\0\0\0", 5)}) {
        const auto path = (dir / "Broken.ttf").string();
        std::ofstream(path, std::ios::binary) << bytes;
        std::string error;
        EXPECT_EQ(FontFace::load(path, error), nullptr) << bytes.size() << " bytes";
        EXPECT_EQ(error, "not a TrueType font: " + path);
    }
    std::filesystem::remove_all(dir);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(decode_utf8("A\xc3\xa9"), (std::vector<int>{'A', 0xE9}));
    EXPECT_EQ(decode_utf8("\xc3"), (std::vector<int>{'?'}));
    // The literal is split because \xffb would be read as a single hex escape. The b must survive,
    // so decoding resumes right after the bad byte.
    EXPECT_EQ(decode_utf8("\xff"
                          "b"),
              (std::vector<int>{'?', 'b'}));
}

}  // namespace
}  // namespace fb::render
