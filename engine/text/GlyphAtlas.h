#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/Rect.h"

typedef struct FT_StrokerRec_* FT_Stroker;

namespace Engine {

class Font;

// A rectangle of whole pixels in an atlas page; (x, y) is its first column and row.
struct AtlasRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const AtlasRect&, const AtlasRect&) = default;
};

// Where a rasterised glyph lies in the atlas and how it sits on the pen.
struct AtlasGlyph {
    int page = 0;
    // Pixels of the glyph's bitmap in its page; empty for blank glyphs (spaces).
    AtlasRect pixels;
    // The bitmap's left edge right of the pen, and its top edge above the baseline.
    int left = 0;
    int top = 0;
    // `pixels` in texture coordinates of the page (0..1).
    Rect uv;
};

// 8-bit coverage atlas of rasterised glyphs, shared by every text layout that
// draws with it. A glyph is rasterised once per (font, glyph, pixel size,
// outline width) and then only looked up. Pages are square; when one is full a
// new page is added, so entries never move. The renderer uploads what changed
// since it last looked (dirty rectangle per page, version counter) and draws
// with the uv rectangles of the entries.
//
// Page rows are stored bottom-up: row 0 is texture coordinate v = 0, and a
// glyph's bottom row has the lowest row number. A quad's uv rectangle therefore
// maps corner to corner onto its position rectangle in y-up layout space.
class GlyphAtlas {
public:
    static constexpr int kDefaultPageSize = 1024;

    // std::invalid_argument unless 16 <= pageSize <= 8192.
    explicit GlyphAtlas(int pageSize = kDefaultPageSize);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The entry for a glyph of `font`, rasterised on first use. A positive
    // outline width (pixels) gives the glyph grown by that much on every side,
    // stroked with round joins, to be drawn beneath the plain glyph. A glyph
    // larger than a page gets an empty entry and a warning. Allocates nothing
    // when the entry exists. Sizes are kept to 1/64 pixel.
    const AtlasGlyph& Get(const Font& font, std::uint32_t glyph, float pixelSize, float outlineWidth = 0.0f);
    // The entry if it has been rasterised, else null; never rasterises.
    const AtlasGlyph* Find(const Font& font, std::uint32_t glyph, float pixelSize, float outlineWidth = 0.0f) const;

    int pageSize() const { return _pageSize; }
    int pageCount() const { return static_cast<int>(_pages.size()); }
    std::size_t glyphCount() const { return _glyphs.size(); }
    // pageSize() x pageSize() coverage bytes of a page, rows bottom-up.
    const std::uint8_t* pagePixels(int page) const;
    // Pixels of a page written since its last ClearDirty(); empty when none.
    AtlasRect dirtyRect(int page) const;
    void ClearDirty(int page);
    // Goes up whenever pixels are written or pages added or dropped.
    std::uint64_t version() const { return _version; }
    // Goes up when Clear() drops every entry: layouts built before must be redone.
    std::uint64_t generation() const { return _generation; }

    // Drops every entry and page, e.g. after fonts were unloaded.
    void Clear();

private:
    struct Key {
        std::uint32_t font;
        std::uint32_t glyph;
        std::int32_t size;     // 1/64 px
        std::int32_t outline;  // 1/64 px
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Shelf {
        int y;
        int height;
        int nextX;
    };
    struct Page {
        std::vector<std::uint8_t> pixels;
        std::vector<Shelf> shelves;
        int nextShelfY = 0;
        AtlasRect dirty;
    };

    static Key MakeKey(const Font& font, std::uint32_t glyph, float pixelSize, float outlineWidth);
    AtlasGlyph Rasterise(const Font& font, const Key& key);
    bool Place(int width, int height, int& page, int& x, int& y);
    bool PlaceOnPage(Page& page, int width, int height, int& x, int& y);
    void MarkDirty(int page, const AtlasRect& rect);

    int _pageSize;
    std::vector<Page> _pages;
    std::unordered_map<Key, AtlasGlyph, KeyHash> _glyphs;
    FT_Stroker _stroker = nullptr;
    std::uint64_t _version = 0;
    std::uint64_t _generation = 0;
};

}  // namespace Engine
