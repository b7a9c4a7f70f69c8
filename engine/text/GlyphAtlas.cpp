/*
 * Rasterises glyphs on demand and packs them into square 8-bit coverage pages. Get looks a glyph
 * up by font, size and outline; on a miss, Rasterise renders it, Place finds room on a shelf, and
 * the pixels are copied in. Each page gathers a dirty rectangle until ClearDirty, while _version
 * counts changes to the pages and _generation counts full clears.
 */
#include "engine/text/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/text/Font.h"
#include "engine/text/FreeTypeLibrary.h"

namespace Engine {

namespace {

// Empty pixels kept between glyphs and along the page border, so that bilinear
// sampling at a glyph's edge never picks up a neighbour.
constexpr int kPadding = 1;

AtlasRect Union(const AtlasRect& a, const AtlasRect& b) {
    // An empty rectangle must not take part in the minimum, or its origin would stretch the
    // result. Joining {10, 10, 5, 5} with {20, 12, 4, 8} gives {10, 10, 14, 10}.
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    // Font and glyph fill separate halves of the word. The multiplications and shifts then spread
    // them, so keys that differ by one glyph land far apart.
    std::uint64_t h = (std::uint64_t(k.font) << 32) ^ k.glyph;
    h = h * 0x9E3779B97F4A7C15ull ^ ((std::uint64_t(std::uint32_t(k.size)) << 32) | std::uint32_t(k.outline));
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

GlyphAtlas::GlyphAtlas(int pageSize) : _pageSize(pageSize) {
    if (pageSize < 16 || pageSize > 8192) throw std::invalid_argument("GlyphAtlas page size must be between 16 and 8192");
    if (FT_Stroker_New(FreeTypeLibrary::Get(), &_stroker) != 0) throw std::runtime_error("FreeType stroker could not be created");
}

GlyphAtlas::~GlyphAtlas() {
    if (_stroker) FT_Stroker_Done(_stroker);
}

GlyphAtlas::Key GlyphAtlas::MakeKey(const Font& font, std::uint32_t glyph, float pixelSize, float outlineWidth) {
    if (!(pixelSize > 0.0f) || !std::isfinite(pixelSize)) throw std::invalid_argument("Glyph pixel size must be positive");
    if (!(outlineWidth >= 0.0f) || !std::isfinite(outlineWidth)) throw std::invalid_argument("Glyph outline width must not be negative");
    // Sizes are kept in 64ths of a pixel, FreeType's own unit. 16.3 px becomes 1043, and so does
    // 16.301 px, so the two share one entry. Sizes that would round to 0 are raised to 1 below.
    const auto size = static_cast<std::int32_t>(std::lround(pixelSize * 64.0f));
    const auto outline = static_cast<std::int32_t>(std::lround(outlineWidth * 64.0f));
    return {font.id(), glyph, std::max(size, 1), outline};
}

const AtlasGlyph* GlyphAtlas::Find(const Font& font, std::uint32_t glyph, float pixelSize, float outlineWidth) const {
    auto it = _glyphs.find(MakeKey(font, glyph, pixelSize, outlineWidth));
    return it != _glyphs.end() ? &it->second : nullptr;
}

const AtlasGlyph& GlyphAtlas::Get(const Font& font, std::uint32_t glyph, float pixelSize, float outlineWidth) {
    const Key key = MakeKey(font, glyph, pixelSize, outlineWidth);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;
    // Stores whatever Rasterise returns, blank entries included, so a glyph that failed is not
    // tried again before Clear.
    return _glyphs.emplace(key, Rasterise(font, key)).first->second;
}

AtlasGlyph GlyphAtlas::Rasterise(const Font& font, const Key& key) {
    AtlasGlyph entry;
    FT_Face face = font.face();
    // At 72 dpi a point equals a pixel, so key.size goes in unchanged; width 0 means the same as
    // the height. The size is set each time because the face is shared and may still hold another
    // one.
    if (FT_Set_Char_Size(face, 0, key.size, 72, 72) != 0 ||
        FT_Load_Glyph(face, key.glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
        Log::Warning("Glyph {} of font \"{}\" could not be loaded", key.glyph, font.familyName());
        return entry;
    }

    FT_Glyph stroked = nullptr;
    const FT_Bitmap* bitmap = nullptr;
    // Glyphs that are not vector outlines cannot be stroked, so they are drawn plain even when an
    // outline was asked for.
    if (key.outline == 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return entry;
        bitmap = &face->glyph->bitmap;
        entry.left = face->glyph->bitmap_left;
        entry.top = face->glyph->bitmap_top;
    } else {
        FT_Stroker_Set(_stroker, key.outline, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        // The outer border of the stroke, filled, is the glyph grown by the
        // stroke radius: drawn under the plain glyph it shows as the outline.
        if (FT_Get_Glyph(face->glyph, &stroked) != 0) return entry;
        // The 0 picks the outside border. The final 1 in both calls frees the glyph that the
        // result replaces, so exactly one glyph is left to release on either path.
        if (FT_Glyph_StrokeBorder(&stroked, _stroker, 0, 1) != 0 ||
            FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
            FT_Done_Glyph(stroked);
            return entry;
        }
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(stroked);
        bitmap = &bitmapGlyph->bitmap;
        entry.left = bitmapGlyph->left;
        entry.top = bitmapGlyph->top;
    }

    const int width = static_cast<int>(bitmap->width);
    const int height = static_cast<int>(bitmap->rows);
    // A space has no pixels: it keeps its offsets but takes no room on a page.
    if (width > 0 && height > 0) {
        int page = 0, x = 0, y = 0;
        if (Place(width, height, page, x, y)) {
            // Fetched only after Place, which may add a page and so move the page list.
            std::uint8_t* pixels = _pages[page].pixels.data();
            const int pitch = bitmap->pitch;
            for (int row = 0; row < height; ++row) {
                // FreeType rows run top-down (a negative pitch starts at the bottom row).
                const std::uint8_t* src = pitch >= 0 ? bitmap->buffer + row * pitch
                                                     : bitmap->buffer + (height - 1 - row) * -pitch;
                // Page rows run bottom-up, so the bitmap is flipped. With y 10 and height 3, the
                // top row goes to page row 12 and the last one to row 10.
                std::uint8_t* dst = pixels + static_cast<std::size_t>(y + height - 1 - row) * _pageSize + x;
                std::copy(src, src + width, dst);
            }
            entry.page = page;
            entry.pixels = {x, y, width, height};
            const float inv = 1.0f / static_cast<float>(_pageSize);
            // Texture coordinates are fractions of the page: x 128 on a 512 px page gives 0.25.
            entry.uv = Rect(x * inv, y * inv, width * inv, height * inv);
            MarkDirty(page, entry.pixels);
        } else {
            Log::Warning("Glyph {} of font \"{}\" at {} px does not fit an atlas page of {} px", key.glyph,
                         font.familyName(), key.size / 64.0f, _pageSize);
        }
    }
    // For an outlined glyph the bitmap lives inside stroked, so it is freed only after the copy.
    if (stroked) FT_Done_Glyph(stroked);
    return entry;
}

bool GlyphAtlas::Place(int width, int height, int& page, int& x, int& y) {
    // Refuses what would not fit even an empty page: on a 256 px page, anything wider or taller
    // than 254. This is also why the placement on a fresh page at the end succeeds.
    if (width + 2 * kPadding > _pageSize || height + 2 * kPadding > _pageSize) return false;
    for (std::size_t i = 0; i < _pages.size(); ++i) {
        if (PlaceOnPage(_pages[i], width, height, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    }
    Page fresh;
    fresh.pixels.assign(static_cast<std::size_t>(_pageSize) * _pageSize, 0);
    fresh.nextShelfY = kPadding;
    // A new page is uploaded whole once, so the renderer never sees stale texels.
    fresh.dirty = {0, 0, _pageSize, _pageSize};
    _pages.push_back(std::move(fresh));
    ++_version;
    page = static_cast<int>(_pages.size()) - 1;
    return PlaceOnPage(_pages.back(), width, height, x, y);
}

bool GlyphAtlas::PlaceOnPage(Page& page, int width, int height, int& x, int& y) {
    auto fits = [&](const Shelf& s) { return s.height >= height && s.nextX + width + kPadding <= _pageSize; };
    // Prefer the lowest shelf that wastes little height; glyphs of one label are
    // mostly of one size, so shelves fill evenly.
    Shelf* best = nullptr;
    // The limit keeps small glyphs off tall shelves: a glyph 20 px high accepts shelves up to 20 +
    // 5 + 2 = 27 px.
    for (Shelf& s : page.shelves)
        if (fits(s) && s.height <= height + height / 4 + 2 && (!best || s.height < best->height)) best = &s;
    if (!best && page.nextShelfY + height + kPadding <= _pageSize) {
        // A new shelf takes the height of its first glyph and starts one padding in from the left
        // border.
        page.shelves.push_back({page.nextShelfY, height, kPadding});
        page.nextShelfY += height + kPadding;
        best = &page.shelves.back();
    }
    // With no room for another shelf, wasted height no longer matters and the lowest shelf that
    // fits is used.
    if (!best)
        for (Shelf& s : page.shelves)
            if (fits(s) && (!best || s.height < best->height)) best = &s;
    if (!best) return false;
    x = best->nextX;
    y = best->y;
    best->nextX += width + kPadding;
    return true;
}

void GlyphAtlas::MarkDirty(int page, const AtlasRect& rect) {
    // Grows one rectangle around all changes since the last ClearDirty, so it may also cover
    // unchanged pixels between them.
    _pages[page].dirty = Union(_pages[page].dirty, rect);
    ++_version;
}

const std::uint8_t* GlyphAtlas::pagePixels(int page) const {
    if (page < 0 || page >= pageCount()) throw std::out_of_range("GlyphAtlas page out of range");
    return _pages[page].pixels.data();
}

AtlasRect GlyphAtlas::dirtyRect(int page) const {
    if (page < 0 || page >= pageCount()) throw std::out_of_range("GlyphAtlas page out of range");
    return _pages[page].dirty;
}

void GlyphAtlas::ClearDirty(int page) {
    if (page < 0 || page >= pageCount()) throw std::out_of_range("GlyphAtlas page out of range");
    _pages[page].dirty = {};
}

// Ends all entries and pixel pointers handed out before; a caller that kept some can tell by the
// changed generation.
void GlyphAtlas::Clear() {
    _glyphs.clear();
    _pages.clear();
    ++_version;
    ++_generation;
}

}  // namespace Engine
