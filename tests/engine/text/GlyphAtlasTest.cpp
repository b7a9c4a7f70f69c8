/*
 * Checks how glyphs are drawn into atlas pages, cached and reported for upload. Get makes an entry
 * on first use and returns the same one afterwards, while Find only looks. The tests read the
 * pixels back through the rectangle in each entry, and use small pages to force a second page or a
 * glyph that cannot fit. The version rises when new glyphs are added, the generation when the
 * atlas is cleared.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestFonts.h"
#include "engine/core/Log.h"

using namespace Engine;
using TextTest::Japanese;
using TextTest::Latin;

namespace {

class GlyphAtlasTest : public TextTest::FontFixture {
protected:
    static std::uint32_t G(const std::shared_ptr<Font>& font, char32_t c) { return font->GlyphIndex(c); }
    // Sums one row of a glyph's pixels; row must lie from 0 to height - 1. A page has one byte per
    // pixel and pageSize bytes per row: with a page of 64, y 10 and row 2, the page row starts at
    // byte 12 * 64 = 768, and x is added to that.
    static long Coverage(const GlyphAtlas& atlas, const AtlasGlyph& g, int row) {
        const std::uint8_t* p = atlas.pagePixels(g.page) + static_cast<std::size_t>(g.pixels.y + row) * atlas.pageSize();
        long sum = 0;
        for (int x = 0; x < g.pixels.width; ++x) sum += p[g.pixels.x + x];
        return sum;
    }
};

TEST_F(GlyphAtlasTest, EachKeyIsRasterisedOnceAndLookupsChangeNothing) {
    GlyphAtlas atlas;
    const auto a = G(Japanese(), U'あ');
    EXPECT_EQ(atlas.Find(*Japanese(), a, 20.0f), nullptr);
    const AtlasGlyph& first = atlas.Get(*Japanese(), a, 20.0f);
    const auto version = atlas.version();
    // Addresses are compared, so a repeated call must return the stored entry and not an equal
    // copy.
    EXPECT_EQ(&atlas.Get(*Japanese(), a, 20.0f), &first);
    EXPECT_EQ(atlas.Find(*Japanese(), a, 20.0f), &first);
    EXPECT_EQ(atlas.version(), version);
    EXPECT_EQ(atlas.glyphCount(), 1u);

    // Size, outline and font each make a separate entry.
    atlas.Get(*Japanese(), a, 21.0f);
    atlas.Get(*Japanese(), a, 20.0f, 2.0f);
    atlas.Get(*Japanese(), G(Japanese(), U'い'), 20.0f);
    atlas.Get(*Latin(), G(Latin(), U'A'), 20.0f);
    EXPECT_EQ(atlas.glyphCount(), 5u);
    EXPECT_GT(atlas.version(), version);
}

TEST_F(GlyphAtlasTest, NewPixelsAreReportedDirtyUntilCleared) {
    GlyphAtlas atlas(256);
    atlas.Get(*Latin(), G(Latin(), U'A'), 20.0f);
    ASSERT_EQ(atlas.pageCount(), 1);
    EXPECT_EQ(atlas.dirtyRect(0), (AtlasRect{0, 0, 256, 256})) << "a new page is uploaded whole";
    atlas.ClearDirty(0);
    EXPECT_TRUE(atlas.dirtyRect(0).empty());

    const AtlasGlyph& b = atlas.Get(*Latin(), G(Latin(), U'B'), 20.0f);
    // Once cleared, the dirty area is exactly the next glyph's pixels. After a third glyph it is
    // one rectangle around both, which may take in space between them, so below only containment
    // is checked.
    EXPECT_EQ(atlas.dirtyRect(0), b.pixels);
    const AtlasGlyph& c = atlas.Get(*Latin(), G(Latin(), U'C'), 20.0f);
    const AtlasRect d = atlas.dirtyRect(0);
    for (const AtlasRect& r : {b.pixels, c.pixels}) {
        EXPECT_LE(d.x, r.x);
        EXPECT_LE(d.y, r.y);
        EXPECT_GE(d.x + d.width, r.x + r.width);
        EXPECT_GE(d.y + d.height, r.y + r.height);
    }
}

TEST_F(GlyphAtlasTest, AFullPageAddsAnotherAndEntriesNeverOverlap) {
    GlyphAtlas atlas(64);
    std::vector<AtlasGlyph> entries;
    // A page of 64 pixels has room for roughly three by three glyphs of this size, so twenty kana
    // must spill onto another page.
    for (char32_t c : std::u32string(U"あいうえおかきくけこさしすせそたちつてと"))
        entries.push_back(atlas.Get(*Japanese(), G(Japanese(), c), 20.0f));
    EXPECT_GT(atlas.pageCount(), 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const AtlasGlyph& a = entries[i];
        ASSERT_FALSE(a.pixels.empty());
        // One pixel stays free along each page edge: glyph pixels lie from 1 to 62, and x + width
        // is at most 63.
        EXPECT_GE(a.pixels.x, 1);
        EXPECT_GE(a.pixels.y, 1);
        EXPECT_LE(a.pixels.x + a.pixels.width, 63);
        EXPECT_LE(a.pixels.y + a.pixels.height, 63);
        // Texture coordinates are pixels divided by the page size, so x 16 on this page gives
        // 0.25.
        EXPECT_FLOAT_EQ(a.uv.x, a.pixels.x / 64.0f);
        EXPECT_FLOAT_EQ(a.uv.height, a.pixels.height / 64.0f);
        long total = 0;
        for (int row = 0; row < a.pixels.height; ++row) total += Coverage(atlas, a, row);
        EXPECT_GT(total, 0) << "glyph " << i << " has its pixels in the page";
        for (std::size_t j = 0; j < i; ++j) {
            const AtlasGlyph& b = entries[j];
            if (a.page != b.page) continue;
            // Two rectangles are apart if, on either axis, one ends where the other starts or
            // before. Touching is allowed: x 1 with width 10 ends at 11, where the next may begin.
            const bool apart = a.pixels.x >= b.pixels.x + b.pixels.width || b.pixels.x >= a.pixels.x + a.pixels.width ||
                               a.pixels.y >= b.pixels.y + b.pixels.height || b.pixels.y >= a.pixels.y + a.pixels.height;
            EXPECT_TRUE(apart) << "glyphs " << j << " and " << i;
        }
    }
}

TEST_F(GlyphAtlasTest, RowsAreStoredBottomUp) {
    GlyphAtlas atlas(128);
    // 'T': a full-width bar on top of a thin stem.
    const AtlasGlyph& t = atlas.Get(*Latin(), G(Latin(), U'T'), 40.0f);
    ASSERT_GT(t.pixels.height, 4);
    // Stored bottom-up, the last row holds the bar and row 0 the stem. Top-down storage would swap
    // the two sums and fail here.
    EXPECT_GT(Coverage(atlas, t, t.pixels.height - 1), 2 * Coverage(atlas, t, 0));
}

TEST_F(GlyphAtlasTest, OutlineGlyphIsThePlainGlyphGrownOnEverySide) {
    GlyphAtlas atlas;
    const float outline = 3.0f;
    for (char32_t c : {U'あ', U'A', U'o'}) {
        const auto& font = c == U'あ' ? Japanese() : Latin();
        const AtlasGlyph plain = atlas.Get(*font, G(font, c), 32.0f);
        const AtlasGlyph grown = atlas.Get(*font, G(font, c), 32.0f, outline);
        // An outline of 3 adds 3 pixels on each side, 6 in width. Accepting 5 to 8 leaves room for
        // rounding to whole pixels. The left edge moves out by 3 and the top edge up by 3.
        EXPECT_GE(grown.pixels.width, plain.pixels.width + 2 * outline - 1) << std::uint32_t(c);
        EXPECT_LE(grown.pixels.width, plain.pixels.width + 2 * outline + 2) << std::uint32_t(c);
        EXPECT_GE(grown.pixels.height, plain.pixels.height + 2 * outline - 1) << std::uint32_t(c);
        EXPECT_NEAR(grown.left, plain.left - outline, 1.0) << std::uint32_t(c);
        EXPECT_NEAR(grown.top, plain.top + outline, 1.0) << std::uint32_t(c);
    }
}

TEST_F(GlyphAtlasTest, BlankAndOversizedGlyphsGetEmptyEntries) {
    GlyphAtlas atlas(16);
    EXPECT_TRUE(atlas.Get(*Latin(), G(Latin(), U' '), 20.0f).pixels.empty());
    LogCapture log;
    // A W at size 100 cannot fit on a 16-pixel page; the caller gets an empty entry and a warning,
    // not an exception.
    EXPECT_TRUE(atlas.Get(*Latin(), G(Latin(), U'W'), 100.0f).pixels.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    atlas.Get(*Latin(), G(Latin(), U'W'), 100.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "the miss is remembered, not retried every frame";
}

TEST_F(GlyphAtlasTest, RejectsSizesThatCannotBeRasterised) {
    EXPECT_THROW(GlyphAtlas(8), std::invalid_argument);
    GlyphAtlas atlas;
    const auto g = G(Latin(), U'A');
    EXPECT_THROW(atlas.Get(*Latin(), g, 0.0f), std::invalid_argument);
    EXPECT_THROW(atlas.Get(*Latin(), g, -3.0f), std::invalid_argument);
    EXPECT_THROW(atlas.Get(*Latin(), g, 20.0f, -1.0f), std::invalid_argument);
    // The refused calls must not leave entries behind in the cache.
    EXPECT_EQ(atlas.glyphCount(), 0u);
}

TEST_F(GlyphAtlasTest, ClearDropsEverything) {
    GlyphAtlas atlas;
    atlas.Get(*Latin(), G(Latin(), U'A'), 20.0f);
    const auto generation = atlas.generation();
    atlas.Clear();
    EXPECT_EQ(atlas.glyphCount(), 0u);
    EXPECT_EQ(atlas.pageCount(), 0);
    // Whoever keeps rectangles from the atlas can compare generations to learn that they are
    // stale.
    EXPECT_GT(atlas.generation(), generation);
}

}  // namespace
