#pragma once
#include <fmt/format.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/text/RichText.h"

struct hb_buffer_t;

namespace Engine {

class Font;
class GlyphAtlas;

enum class HorizontalAlignment { Left = 0, Center = 1, Right = 2 };
enum class VerticalAlignment { Top = 0, Middle = 1, Bottom = 2 };

// One textured rectangle to draw: a glyph's coverage from an atlas page, tinted.
struct TextQuad {
    Rect position;  // layout space, y up
    Rect uv;        // in the page; maps corner to corner onto `position`
    Color color;
    int page = 0;
};

// A shaped glyph after layout (spaces included, line breaks not).
struct TextGlyph {
    const Font* font = nullptr;  // the font that drew it; valid until the label's font or its chain changes
    std::uint32_t glyph = 0;     // glyph id in `font`; 0 is .notdef (no font has the character)
    std::uint32_t cluster = 0;   // byte offset of its character(s) in displayText()
    Vector2 position;            // pen on the baseline, layout space
    float advance = 0.0f;
    Color color;
    int line = 0;
};

struct TextLine {
    int firstGlyph = 0;
    int glyphCount = 0;
    // Bytes of displayText() on the line, without trailing spaces and the break.
    std::uint32_t textStart = 0;
    std::uint32_t textEnd = 0;
    float x = 0.0f;  // left end of the line, layout space
    float baseline = 0.0f;
    float width = 0.0f;  // without trailing spaces
};

// Shapes a label's UTF-8 text (HarfBuzz, per run of one font after fallback)
// and lays it out in a rectangle: wrapping, alignment, line spacing, outline
// and colour tags (see RichText). The result is a list of quads over a
// GlyphAtlas, ready for a renderer, plus the text's bounds and line count.
//
// The atlas must outlive the layout. A label keeps one TextLayout and rewrites
// it every frame: setters only mark it dirty, RebuildIfDirty() lays out again
// when something changed, and every buffer is reused, so neither formatting
// numbers into the text nor laying out glyphs already in the atlas allocates
// once warm.
//
// Wrapping: Chinese, Japanese and Korean text may break between any two
// characters, except before closing punctuation and small kana or after
// opening brackets; other text breaks after spaces, and a word longer than the
// line breaks where it must. Spaces at a line's end hang past the width. "\n"
// always breaks. Text runs left to right. Line metrics are the label font's.
class TextLayout {
public:
    explicit TextLayout(GlyphAtlas& atlas);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    GlyphAtlas& atlas() const { return *_atlas; }

    // The text as set, markup included.
    const std::string& text() const { return _text; }
    void SetText(std::string_view text);
    // Formats into the label's own buffer (kept between calls), so a label that
    // shows numbers every frame allocates nothing. Pass fmt::runtime(format) for
    // a format read at run time (it throws fmt::format_error if it does not fit
    // the arguments). Marks the layout dirty only when the text changed.
    template <class... Args>
    void SetTextFormat(fmt::format_string<Args...> format, Args&&... args) {
        _scratch.clear();
        fmt::format_to(std::back_inserter(_scratch), format, std::forward<Args>(args)...);
        CommitScratch();
    }

    const std::shared_ptr<Font>& font() const { return _font; }
    void SetFont(std::shared_ptr<Font> font);
    // Pixels per em. std::invalid_argument unless positive and finite.
    float fontSize() const { return _fontSize; }
    void SetFontSize(float pixels);
    // The box that alignment and wrapping refer to (layout space, y up). Text
    // may overflow it; nothing is clipped.
    const Rect& rect() const { return _rect; }
    void SetRect(const Rect& rect);
    HorizontalAlignment horizontalAlignment() const { return _horizontal; }
    void SetHorizontalAlignment(HorizontalAlignment alignment);
    VerticalAlignment verticalAlignment() const { return _vertical; }
    void SetVerticalAlignment(VerticalAlignment alignment);
    // Wrap at the box's width (a box of no width never wraps).
    bool wordWrap() const { return _wordWrap; }
    void SetWordWrap(bool wrap);
    // Multiplier of the font's line height between baselines; std::invalid_argument if not finite.
    float lineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);
    // Colour of text outside colour tags.
    Color color() const { return _color; }
    void SetColor(Color color);
    // Pixels of outline around every glyph, drawn beneath it; 0 for none.
    // std::invalid_argument if negative or not finite.
    float outlineWidth() const { return _outlineWidth; }
    void SetOutlineWidth(float pixels);
    Color outlineColor() const { return _outlineColor; }
    void SetOutlineColor(Color color);
    // Whether colour tags are read (on) or shown as written (off).
    bool richText() const { return _richText; }
    void SetRichText(bool enabled);

    bool dirty() const { return _dirty; }
    // Lays out again if a setting or the text changed, or the atlas was
    // cleared, since the last layout; true when it did.
    bool RebuildIfDirty();
    // Lays out now.
    void Rebuild();

    // The text as shown: colour tags removed. Clusters and lines index it.
    const std::string& displayText() const { return _display; }
    // Outline quads first (when there is an outline), then the glyphs, in text order.
    const std::vector<TextQuad>& quads() const { return _quads; }
    const std::vector<TextGlyph>& glyphs() const { return _glyphs; }
    const std::vector<TextLine>& lines() const { return _lines; }
    int lineCount() const { return static_cast<int>(_lines.size()); }
    // Widest line by the height from the first line's ascender to the last
    // line's descender, placed where the text is (layout space).
    const Rect& bounds() const { return _bounds; }
    Vector2 size() const { return _bounds.size(); }

private:
    struct Char {
        std::uint32_t offset;
        std::uint8_t length;  // bytes
        char32_t code;
        const Font* font;  // null for a line break
        std::uint32_t glyph;
    };
    struct Shaped {
        const Font* font;
        std::uint32_t glyph;
        std::uint32_t cluster;
        float advance;
        float xOffset;
        float yOffset;
        float x;
        int line;
        std::uint8_t flags;
    };

    void CommitScratch();
    void MarkDirty() { _dirty = true; }
    void Itemise();
    void Shape();
    void ShapeRun(std::size_t firstChar, std::size_t endChar);
    void BreakLines();
    void EndLine(std::size_t start, std::size_t end);
    void Place();

    GlyphAtlas* _atlas;
    hb_buffer_t* _buffer;
    RichText _richTextParser;

    std::string _text;
    std::string _scratch;
    std::shared_ptr<Font> _font;
    float _fontSize = 32.0f;
    Rect _rect;
    HorizontalAlignment _horizontal = HorizontalAlignment::Left;
    VerticalAlignment _vertical = VerticalAlignment::Top;
    bool _wordWrap = true;
    float _lineSpacing = 1.0f;
    Color _color = Color::white();
    float _outlineWidth = 0.0f;
    Color _outlineColor = Color::black();
    bool _richText = true;
    bool _dirty = true;
    std::uint64_t _atlasGeneration = 0;

    std::string _display;
    std::vector<ColorSpan> _spans;
    std::vector<Char> _chars;
    std::vector<Shaped> _shaped;
    std::vector<TextQuad> _quads;
    std::vector<TextGlyph> _glyphs;
    std::vector<TextLine> _lines;
    Rect _bounds;
};

}  // namespace Engine
