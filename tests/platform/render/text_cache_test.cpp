// The UI renderer's memory of laid-out texts: a text that stays the same is laid out once, any
// change to what its glyphs depend on lays it out again, and texts no longer drawn are dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/core/log.h"
#include "platform/render/font.h"
#include "platform/render/text_cache.h"

namespace fb::render {
namespace {

// Members are initialised in the order written, so `fonts` has to stay above `cache`, which is
// built from it.
struct TextCacheTest : ::testing::Test {
    Log log;
    FontLibrary fonts;
    TextCache cache{fonts};
    ui::Text text;
    ui::Rect box{100, 100, 400, 120};
    TextCacheTest() {
        text.text = "LEVEL 1";
        text.fontSize = 32;
    }
    // Plays one drawn frame: ask for the glyphs, then close the frame. The pointer is read by the
    // tests after end_frame, so an entry used in a frame must survive its end.
    const TextCache::Glyphs* frame(float scale = 1) {
        const TextCache::Glyphs* g = cache.glyphs(text, box, scale, log);
        cache.end_frame();
        return g;
    }
};

TEST_F(TextCacheTest, AnUnchangedTextIsLaidOutOnceAcrossFrames) {
    const TextCache::Glyphs* first = frame();
    ASSERT_NE(first, nullptr);
    // Seven characters, but the space has no quad.
    EXPECT_EQ(first->quads.size(), 6u) << "one quad per visible glyph of \"LEVEL 1\"";
    text.color = {1, 0, 0, 1};  // colour is applied when drawing, not part of the layout
    // Comparing pointers shows that the same entry comes back, not merely an equal one.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(frame(), first);
    EXPECT_EQ(cache.layouts(), 1u);
}

struct Change {
    const char* what;
    std::function<void(ui::Text&, ui::Rect&)> apply;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.what;
}

class TextCacheChanges : public TextCacheTest, public ::testing::WithParamInterface<Change> {};

TEST_P(TextCacheChanges, LayTheTextOutAgain) {
    // Copied, because the second layout may replace what the returned pointer refers to.
    const auto before = frame()->quads;
    GetParam().apply(text, box);
    const TextCache::Glyphs* after = frame();
    ASSERT_NE(after, nullptr);
    // One layout for the original text and one after the change.
    EXPECT_EQ(cache.layouts(), 2u);
    // The sizes are compared first so that std::equal cannot run past a shorter list. Texture
    // origins count as well as positions, since a changed digit may land on the same spot.
    const bool same = after->quads.size() == before.size() &&
                      std::equal(before.begin(), before.end(), after->quads.begin(),
                                 [](const PlacedGlyph& a, const PlacedGlyph& b) {
                                     return a.screen == b.screen && a.u0 == b.u0 && a.v0 == b.v0;
                                 });
    EXPECT_FALSE(same) << "the new layout places the glyphs differently";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TextCacheChanges,
    ::testing::Values(
        Change{"string", [](ui::Text& widget, ui::Rect&) { widget.text = "LEVEL 2"; }},
        Change{"size", [](ui::Text& widget, ui::Rect&) { widget.fontSize = 20; }},
        Change{"style",
               [](ui::Text& widget, ui::Rect&) { widget.fontStyle = ui::FontStyle::Bold; }},
        Change{"alignment", [](ui::Text& widget,
                               ui::Rect&) { widget.alignment = ui::TextAnchor::MiddleCenter; }},
        Change{"best_fit",
               [](ui::Text& widget, ui::Rect&) {
                   widget.bestFit = true;
                   // Above the font size of 32 set by the fixture, so best fit has room to enlarge
                   // the text.
                   widget.bestFitMaxSize = 60;
               }},
        Change{"rectangle", [](ui::Text&, ui::Rect& rect) { rect.x += 30; }}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(TextCacheTest, ADifferentScaleLaysTheTextOutAgain) {
    // Keeps only the number, so nothing refers to the first layout once the second is made.
    const std::size_t small = frame(1)->quads.size();
    const TextCache::Glyphs* big = frame(2);
    ASSERT_NE(big, nullptr);
    // Scale changes the size of the glyphs, not how many there are.
    EXPECT_EQ(big->quads.size(), small);
    EXPECT_EQ(cache.layouts(), 2u);
}

TEST_F(TextCacheTest, ATextNotDrawnForAFrameIsForgottenAndAnEmptyOneDrawsNothing) {
    frame();
    // The frame() above has already closed its own frame, so this closes a second one in which the
    // text was never asked for.
    cache.end_frame();  // a frame without the text
    frame();
    EXPECT_EQ(cache.layouts(), 2u) << "laid out again after being dropped";
    text.text.clear();
    // An empty string gives a null pointer and not an empty list, so callers have to test for it.
    EXPECT_EQ(frame(), nullptr);
}

}  // namespace
}  // namespace fb::render
