/*
 * Checks how text becomes lines, glyphs and quads, from the choice of font through wrapping,
 * alignment and colour tags to outlines. Settings go onto the fixture's layout, a rebuild turns
 * them into results, and the tests read those back. Byte offsets in glyphs and lines refer to the
 * displayed text, from which recognised tags have been removed, and not to the text that was set.
 * Many expected widths rest on one fact: at size 20 a full-width Japanese character advances 20
 * pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "TestFonts.h"

using namespace Engine;
using TextTest::Japanese;
using TextTest::Latin;

namespace {

class TextLayoutTest : public TextTest::LayoutFixture {};

// Counts the bytes that begin a UTF-8 character. Continuation bytes have the form 10xxxxxx, so
// masking with 0xC0 leaves 0x80 and they are skipped: the three bytes of 猫 count as one. The input
// must be valid UTF-8.
int CountCodepoints(std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

TEST_F(TextLayoutTest, JapaneseShapesToOneGlyphPerCharacterFromTheJapaneseFont) {
    const std::string text = "吾輩は猫である。名前はまだ無い、カタカナ、ＡＢＣ１２３";
    Lay(Japanese(), text);
    ASSERT_EQ(static_cast<int>(layout.glyphs().size()), CountCodepoints(text));
    for (const TextGlyph& g : layout.glyphs()) {
        EXPECT_NE(g.glyph, 0u) << "no .notdef at byte " << g.cluster;
        EXPECT_EQ(g.font, Japanese().get());
    }
    // The counts agree because this text has no spaces, which have a glyph but no quad.
    EXPECT_EQ(layout.quads().size(), layout.glyphs().size());
    EXPECT_EQ(layout.lineCount(), 1);
}

TEST_F(TextLayoutTest, CharactersMissingFromALatinFontComeFromItsFallback) {
    auto latin = TextTest::FreshLatin();
    latin->AddFallback(Japanese());
    Lay(latin, "Score: 得点です!");
    // Seven characters up to and including the space, four Japanese ones and the exclamation mark
    // make twelve.
    ASSERT_EQ(layout.glyphs().size(), 12u);
    for (const TextGlyph& g : layout.glyphs()) {
        // A cluster is the byte offset at which the glyph's character starts. That one byte is
        // enough to choose the expected font: below 0x80 it is ASCII, otherwise it leads one of
        // the Japanese characters.
        const char32_t first = static_cast<unsigned char>(layout.displayText()[g.cluster]);
        const bool ascii = first < 0x80;
        EXPECT_EQ(g.font, ascii ? latin.get() : Japanese().get()) << "byte " << g.cluster;
        EXPECT_NE(g.glyph, 0u);
    }
    // Runs of both fonts follow each other without gaps or overlaps.
    for (std::size_t i = 1; i < layout.glyphs().size(); ++i) {
        const TextGlyph& a = layout.glyphs()[i - 1];
        EXPECT_NEAR(layout.glyphs()[i].position.x, a.position.x + a.advance, 1.0f);
    }
}

struct WrapCase {
    const char* name;
    bool japanese;  // else Latin with a Japanese fallback
    const char* text;
    const char* fit;  // the box is as wide as this text, plus a pixel ...
    float width;      // ... or this many pixels
    // The expected text of each line, without the spaces at which it was wrapped and without
    // newline characters.
    std::vector<std::string> lines;
};

TEST_F(TextLayoutTest, WrapsJapaneseAnywhereAndLatinAtSpaces) {
    auto mixed = TextTest::FreshLatin();
    mixed->AddFallback(Japanese());
    // A box of 70 holds three Japanese characters (60 pixels) but not four (80). A box of 60 also
    // holds three, yet punctuation can move the break: あいう would fit, but the full stop would then
    // start the next line, so う goes down with it. An opening bracket that fits as third character
    // moves down as well, because it may not end a line.
    const WrapCase cases[] = {
        {"kana every third", true, "あいうえおかきく", nullptr, 70, {"あいう", "えおか", "きく"}},
        {"no full stop at a line start", true, "あいう。えお", nullptr, 60, {"あい", "う。え", "お"}},
        {"no opening bracket at a line end", true, "あい「うえ", nullptr, 60, {"あい", "「うえ"}},
        {"no closing bracket at a line start", true, "あいう」え", nullptr, 60, {"あい", "う」え"}},
        {"at spaces", false, "hello world foo", "hello world", 0, {"hello world", "foo"}},
        {"word that does not fit moves down", false, "hello world foo", "hello wor", 0, {"hello", "world", "foo"}},
        {"trailing spaces hang", false, "ab   cd", "ab", 0, {"ab", "cd"}},
        {"too long a word breaks", false, "aaaaaaaaaa", "aaaa", 0, {"aaaa", "aaaa", "aa"}},
        {"Latin next to Japanese", false, "Score得点です", "Score得", 0, {"Score得", "点です"}},
        {"hard breaks", false, "one\ntwo\r\n\nthree", nullptr, 1000, {"one", "two", "", "three"}},
        {"ends with a break", true, "あ\n", nullptr, 1000, {"あ", ""}},
    };
    for (const WrapCase& c : cases) {
        layout.SetFont(c.japanese ? Japanese() : mixed);
        layout.SetFontSize(20.0f);
        // Latin widths depend on the font, so the box is measured from text that must just fit,
        // with a pixel to spare for rounding. Measure takes font and size from the layout, so both
        // must be set before this line.
        const float width = c.fit ? Measure(c.fit) + 1.0f : c.width;
        layout.SetRect(Rect(0, 0, width, 100));
        layout.SetText(c.text);
        layout.Rebuild();
        EXPECT_EQ(LineTexts(), c.lines) << c.name;
        // Spaces hanging past the end of a line do not count towards its width, so the limit holds
        // for them too.
        for (const TextLine& line : layout.lines()) EXPECT_LE(line.width, width) << c.name;
    }
}

TEST_F(TextLayoutTest, WithoutWordWrapOnlyLineBreaksBreak) {
    layout.SetRect(Rect(0, 0, 30, 100));
    layout.SetWordWrap(false);
    Lay(Japanese(), "あいうえお\nかきく");
    EXPECT_EQ(LineTexts(), (std::vector<std::string>{"あいうえお", "かきく"}));
    // The box has room for one character, but the five of the first line stay together: 5 * 20 =
    // 100.
    EXPECT_FLOAT_EQ(layout.size().x, 100.0f) << "overflows the box, unclipped";
}

TEST_F(TextLayoutTest, AlignmentPlacesTheTextInItsBox) {
    // The box lies away from the origin so that a forgotten offset shows. It spans x 10 to 310 and
    // y 20 to 220, with its centre at (160, 120).
    const Rect box(10, 20, 300, 200);
    struct Case {
        HorizontalAlignment h;
        VerticalAlignment v;
    };
    for (auto h : {HorizontalAlignment::Left, HorizontalAlignment::Center, HorizontalAlignment::Right}) {
        for (auto v : {VerticalAlignment::Top, VerticalAlignment::Middle, VerticalAlignment::Bottom}) {
            SCOPED_TRACE(testing::Message() << "h " << int(h) << " v " << int(v));
            layout.SetRect(box);
            layout.SetHorizontalAlignment(h);
            layout.SetVerticalAlignment(v);
            Lay(Japanese(), "あいう\nえ");
            const Rect b = layout.bounds();
            ASSERT_EQ(layout.lineCount(), 2);
            const TextLine& wide = layout.lines()[0];
            const TextLine& narrow = layout.lines()[1];
            EXPECT_FLOAT_EQ(wide.width, 60.0f);
            EXPECT_FLOAT_EQ(narrow.width, 20.0f);
            switch (h) {
                case HorizontalAlignment::Left:
                    EXPECT_FLOAT_EQ(wide.x, box.x);
                    EXPECT_FLOAT_EQ(narrow.x, box.x);
                    break;
                case HorizontalAlignment::Center:
                    // Start plus half the width is the middle of a line, so the wide line starts
                    // near 160 - 30 = 130 and the narrow one near 160 - 10 = 150. Half a pixel is
                    // left for rounding.
                    EXPECT_NEAR(wide.x + 30.0f, box.center().x, 0.5f);
                    EXPECT_NEAR(narrow.x + 10.0f, box.center().x, 0.5f);
                    break;
                case HorizontalAlignment::Right:
                    // Each line is aligned by its own width: with the right edge at 310, the lines
                    // start at 250 and 290.
                    EXPECT_FLOAT_EQ(wide.x + 60.0f, box.xMax());
                    EXPECT_FLOAT_EQ(narrow.x + 20.0f, box.xMax());
                    break;
            }
            // The y axis points up, so the top edge of the box is yMax. The text's top is at 220
            // for Top, one text height above 20 for Bottom, and half a text height above 120 for
            // Middle.
            const float expectedTop = v == VerticalAlignment::Top      ? box.yMax()
                                      : v == VerticalAlignment::Bottom ? box.y + b.height
                                                                       : box.center().y + b.height / 2;
            EXPECT_NEAR(b.yMax(), expectedTop, 1e-3f);
            EXPECT_NEAR(wide.baseline, expectedTop - Japanese()->ascender(20.0f), 0.5f);
            // The glyphs follow their line.
            EXPECT_FLOAT_EQ(layout.glyphs()[0].position.x, wide.x);
            EXPECT_FLOAT_EQ(layout.glyphs()[0].position.y, wide.baseline);
            // The newline makes no glyph, so indices 0 to 2 are the first line and 3 is the first
            // glyph of the second.
            EXPECT_FLOAT_EQ(layout.glyphs()[3].position.x, narrow.x);
        }
    }
}

TEST_F(TextLayoutTest, LineSpacingScalesTheDistanceBetweenBaselines) {
    const float lineHeight = Japanese()->lineHeight(20.0f);
    // The descender is measured as a negative distance below the baseline, so subtracting it adds
    // its depth.
    const float ink = Japanese()->ascender(20.0f) - Japanese()->descender(20.0f);
    for (float spacing : {1.0f, 1.5f, 0.5f}) {
        layout.SetLineSpacing(spacing);
        Lay(Japanese(), "あ\nい\nう");
        ASSERT_EQ(layout.lineCount(), 3);
        for (int k = 1; k < 3; ++k)
            EXPECT_NEAR(layout.lines()[k - 1].baseline - layout.lines()[k].baseline, lineHeight * spacing, 1.0f) << spacing;
        // Three lines have two gaps between baselines. Only the gaps scale with the spacing; the
        // ascent of the first line and the descent of the last are added unscaled.
        EXPECT_NEAR(layout.size().y, ink + 2 * lineHeight * spacing, 1e-3f) << spacing;
    }
}

struct ColorCase {
    const char* name;
    const char* text;
    const char* shown;
    // Left empty where the text stays as written, tags included, and every glyph keeps the label's
    // white.
    std::vector<Color> colors;  // per character shown
};

TEST_F(TextLayoutTest, ColourTagsColourTheirGlyphsAndAreNotDrawn) {
    // The alpha byte 80 in hexadecimal is 128, so the tag #00ff0080 gives green at 128/255, about
    // 0.5.
    const Color W = Color::white(), R = Color::red(), B = Color::blue(), G(0, 1, 0, 128 / 255.0f);
    const ColorCase cases[] = {
        {"one tag", "a<color=#ff0000>b</color>c", "abc", {W, R, W}},
        {"nested, with alpha", "<color=#00ff0080>x<color=#0000ff>y</color>z</color>w", "xyzw", {G, B, G, W}},
        {"any case", "<COLOR=#FF0000>a</Color>b", "ab", {R, W}},
        {"left open", "<color=#ff0000>ab", "ab", {R, R}},
        {"across a space", "<color=#0000ff>a b</color>", "a b", {B, B, B}},
        {"bad hex", "<color=#zz0000>a</color>", "<color=#zz0000>a</color>", {}},
        {"no hash", "<color=123456>a", "<color=123456>a", {}},
        {"unclosed tag", "<color=#123456 a", "<color=#123456 a", {}},
        {"close with nothing open", "</color>a", "</color>a", {}},
        {"other tags", "<b>a</b>", "<b>a</b>", {}},
        {"a plain less-than", "1 < 2", "1 < 2", {}},
    };
    for (const ColorCase& c : cases) {
        Lay(Latin(), c.text);
        EXPECT_EQ(layout.displayText(), c.shown) << c.name;
        // The shown texts are ASCII, so bytes, characters and glyphs share one index, which is
        // also the index into the expected colours.
        ASSERT_EQ(layout.glyphs().size(), std::string_view(c.shown).size()) << c.name;
        std::size_t visible = 0;
        for (std::size_t i = 0; i < layout.glyphs().size(); ++i) {
            const Color expected = c.colors.empty() ? W : c.colors[i];
            EXPECT_TRUE(Color::ApproxEqual(layout.glyphs()[i].color, expected, 1e-3f)) << c.name << " glyph " << i;
            visible += c.shown[i] != ' ';
        }
        ASSERT_EQ(layout.quads().size(), visible) << c.name << ": a quad per visible character, none for tags";
        // A space has a glyph but no quad, so q moves on only at visible characters. In "a b",
        // glyph 2 belongs to quad 1.
        for (std::size_t i = 0, q = 0; i < layout.glyphs().size(); ++i)
            if (c.shown[i] != ' ') {
                EXPECT_EQ(layout.quads()[q++].color, layout.glyphs()[i].color) << c.name;
            }
    }
}

TEST_F(TextLayoutTest, TaggedTextFadesWithTheLabelAndTagsCanBeShownAsWritten) {
    layout.SetColor(Color(1, 1, 1, 0.5f));
    Lay(Latin(), "a<color=#ff0000>b");
    // The tag gives opaque red, but the label's alpha of 0.5 still applies to it.
    EXPECT_TRUE(Color::ApproxEqual(layout.glyphs()[1].color, Color(1, 0, 0, 0.5f)));

    // The tagged text is still held by the layout, so switching rich text off needs a rebuild but
    // no new SetText.
    layout.SetRichText(false);
    layout.Rebuild();
    EXPECT_EQ(layout.displayText(), "a<color=#ff0000>b");
}

TEST_F(TextLayoutTest, OutlineQuadsComeFirstAndSurroundTheirGlyphs) {
    layout.SetOutlineWidth(2.0f);
    layout.SetOutlineColor(Color(0, 0, 0, 1));
    layout.SetColor(Color(1, 1, 1, 0.5f));
    Lay(Japanese(), "あい");
    // Both outline quads come before both fills, so outline i belongs to fill i + 2. Drawn in this
    // order, no outline covers a neighbouring glyph.
    ASSERT_EQ(layout.quads().size(), 4u);
    for (std::size_t i = 0; i < 2; ++i) {
        const TextQuad& outline = layout.quads()[i];
        const TextQuad& fill = layout.quads()[i + 2];
        // The outline colour is opaque, but the alpha of the text colour fades it as well: 1 * 0.5
        // = 0.5.
        EXPECT_EQ(outline.color, Color(0, 0, 0, 0.5f));
        EXPECT_EQ(fill.color, Color(1, 1, 1, 0.5f));
        EXPECT_LT(outline.position.xMin(), fill.position.xMin());
        EXPECT_GT(outline.position.xMax(), fill.position.xMax());
        EXPECT_LT(outline.position.yMin(), fill.position.yMin());
        EXPECT_GT(outline.position.yMax(), fill.position.yMax());
    }
}

TEST_F(TextLayoutTest, RepeatedGlyphsShareOneAtlasEntry) {
    Lay(Japanese(), "ああ");
    EXPECT_EQ(atlas.glyphCount(), 1u);
    ASSERT_EQ(layout.quads().size(), 2u);
    EXPECT_EQ(layout.quads()[0].uv, layout.quads()[1].uv);
    // Both quads show the same part of the atlas and differ only in position, by the 20-pixel
    // advance.
    EXPECT_EQ(layout.quads()[1].position.x - layout.quads()[0].position.x, 20.0f);

    const auto version = atlas.version();
    layout.Rebuild();
    EXPECT_EQ(atlas.version(), version) << "laying out cached glyphs writes no pixels";
}

TEST_F(TextLayoutTest, FormattedTextRebuildsOnlyWhenItChanges) {
    layout.SetFont(Latin());
    layout.SetTextFormat("{}:{:02}", 1, 5);
    EXPECT_EQ(layout.text(), "1:05");
    EXPECT_TRUE(layout.RebuildIfDirty());
    // This and the next two calls repeat values that the layout already has. A setter that marked
    // the layout dirty without comparing first would fail the check after them.
    layout.SetTextFormat("{}:{:02}", 1, 5);
    layout.SetFontSize(layout.fontSize());
    layout.SetRect(layout.rect());
    EXPECT_FALSE(layout.RebuildIfDirty()) << "same text and settings";

    // fmt checks literal formats at compile time, so a format held in a string must go through
    // fmt::runtime. The width in {1:>3} pads 42 to three places, which together with the space in
    // the string puts two spaces before it.
    const std::string fromTable = "残り{0}秒 {1:>3}";
    layout.SetTextFormat(fmt::runtime(fromTable), 3, 42);
    EXPECT_EQ(layout.text(), "残り3秒  42");
    EXPECT_TRUE(layout.RebuildIfDirty());
    EXPECT_THROW(layout.SetTextFormat(fmt::runtime("{0} {1}"), 1), fmt::format_error);

    // No setter is called after this, so the layout has to notice by itself that the atlas was
    // cleared.
    atlas.Clear();
    EXPECT_TRUE(layout.RebuildIfDirty()) << "quads of a cleared atlas are stale";
    EXPECT_FALSE(layout.quads().empty());
}

TEST_F(TextLayoutTest, NothingToShowGivesNoLinesOrQuads) {
    Lay(Japanese(), "");
    // Empty text has no line at all, unlike a trailing newline, which adds an empty one.
    EXPECT_EQ(layout.lineCount(), 0);
    EXPECT_TRUE(layout.quads().empty());
    EXPECT_EQ(layout.size(), Vector2(0, 0));

    // Without a font there is nothing to shape with, but a rebuild must still succeed and leave no
    // quads.
    layout.SetFont(nullptr);
    layout.SetText("あ");
    layout.Rebuild();
    EXPECT_TRUE(layout.quads().empty());

    Lay(Japanese(), "<color=#ff0000></color>");
    EXPECT_EQ(layout.lineCount(), 0) << "only tags";
}

TEST_F(TextLayoutTest, MalformedUtf8IsDrawnAsReplacementCharacters) {
    // A stray byte and a cut-off sequence: each bad byte reads as U+FFFD.
    Lay(Japanese(), "a\xff\xe3\x81" "b");
    // The bytes are a, ff, e3, 81 and b. ff cannot occur in UTF-8, and e3 81 begins a three-byte
    // character whose last byte is missing, so three replacements stand between the two letters.
    // The literal is split because the hex escape would otherwise take in the b.
    ASSERT_EQ(layout.glyphs().size(), 5u);
    for (int i : {1, 2, 3}) {
        EXPECT_NE(layout.glyphs()[i].glyph, 0u);
        EXPECT_EQ(layout.glyphs()[i].glyph, layout.glyphs()[i].font->GlyphIndex(U'\uFFFD'));
    }
    // Clusters still count the bytes that were passed in: b is at 4, although a replacement
    // character would itself take three bytes in UTF-8.
    EXPECT_EQ(layout.glyphs()[4].cluster, 4u);
    EXPECT_EQ(layout.glyphs()[4].glyph, Japanese()->GlyphIndex(U'b'));
}

TEST_F(TextLayoutTest, RejectsSettingsThatCannotBeLaidOut) {
    // NaN compares false with everything, so a check such as size <= 0 would let it through.
    const float nan = std::nanf("");
    EXPECT_THROW(layout.SetFontSize(0.0f), std::invalid_argument);
    EXPECT_THROW(layout.SetFontSize(-12.0f), std::invalid_argument);
    EXPECT_THROW(layout.SetFontSize(nan), std::invalid_argument);
    EXPECT_THROW(layout.SetOutlineWidth(-1.0f), std::invalid_argument);
    EXPECT_THROW(layout.SetLineSpacing(INFINITY), std::invalid_argument);
    EXPECT_THROW(layout.SetHorizontalAlignment(static_cast<HorizontalAlignment>(3)), std::invalid_argument);
    EXPECT_THROW(layout.SetVerticalAlignment(static_cast<VerticalAlignment>(-1)), std::invalid_argument);
    // The refused calls must leave the size at its default.
    EXPECT_EQ(layout.fontSize(), 32.0f);
}

}  // namespace
