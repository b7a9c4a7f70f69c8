/*
 * Turns a string, a font and a box into positioned glyphs and atlas quads. Setters ignore
 * unchanged values and otherwise mark the layout; RebuildIfDirty() then does the work. Rebuild()
 * runs its steps in a fixed order, each reading lists filled before it: display text with colour
 * spans, characters with fonts, shaped glyphs, lines, and last placed glyphs and quads. Byte
 * offsets into the display text link these lists and rise from entry to entry, so later steps can
 * walk them side by side.
 */
#include "engine/text/TextLayout.h"

#include <hb.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/Unicode.h"

namespace Engine {

namespace {

// Flags of a shaped glyph. ShapeRun() sets the first three on the first glyph of a cluster;
// kHardBreak marks the glyphless entry that Shape() adds for a line break.
enum : std::uint8_t {
    kClusterStart = 1,
    kSpace = 2,
    kBreakBefore = 4,
    kHardBreak = 8,
};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Scripts written without spaces between words, where a line may end after
// any character.
bool IsCjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||    // Hangul Jamo
           (c >= 0x2E80 && c <= 0x9FFF) ||    // radicals, CJK punctuation, kana, Hangul compatibility, ideographs
           (c >= 0xA960 && c <= 0xA97F) ||    // Hangul Jamo Extended-A
           (c >= 0xAC00 && c <= 0xD7FF) ||    // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||    // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||    // full- and half-width forms
           (c >= 0x20000 && c <= 0x3FFFF);    // ideographs beyond the BMP
}

// Characters that must not start a line (Japanese line-breaking rules).
bool NoBreakBefore(char32_t c) {
    switch (c) {
        case U'、': case U'。': case U'，': case U'．': case U'・': case U'：': case U'；': case U'？': case U'！':
        case U'ー': case U'～': case U'〜': case U'…': case U'‥': case U'々': case U'〻': case U'ゝ': case U'ゞ':
        case U'ヽ': case U'ヾ': case U'）': case U'」': case U'』': case U'】': case U'〕': case U'〉': case U'》':
        case U'〗': case U'〙': case U'］': case U'｝': case U'ぁ': case U'ぃ': case U'ぅ': case U'ぇ': case U'ぉ':
        case U'っ': case U'ゃ': case U'ゅ': case U'ょ': case U'ゎ': case U'ゕ': case U'ゖ': case U'ァ': case U'ィ':
        case U'ゥ': case U'ェ': case U'ォ': case U'ッ': case U'ャ': case U'ュ': case U'ョ': case U'ヮ': case U'ヵ':
        case U'ヶ': case U')': case U']': case U'}': case U',': case U'.': case U'!': case U'?': case U':':
        case U';': case U'%':
            return true;
        default:
            return false;
    }
}

// Characters that must not end a line.
bool NoBreakAfter(char32_t c) {
    switch (c) {
        case U'（': case U'「': case U'『': case U'【': case U'〔': case U'〈': case U'《': case U'〖': case U'〘':
        case U'［': case U'｛': case U'(': case U'[': case U'{':
            return true;
        default:
            return false;
    }
}

// The order of the tests matters: a break after a space is allowed even before a closing mark.
// Between 漢 and 字 a line may break, between 字 and 。 it may not, nor between two Latin letters.
// U+200B is the zero-width space.
bool CanBreakBetween(char32_t before, char32_t after) {
    if (IsSpace(after)) return false;  // spaces stay on the line they end
    if (IsSpace(before) || before == 0x200B) return true;
    if (NoBreakBefore(after) || NoBreakAfter(before)) return false;
    return IsCjk(before) || IsCjk(after);
}

// Marks and invisible joiners belong with the character before them.
bool JoinsPrevious(char32_t c) {
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
            return true;
        default:
            return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
    }
}

void RequireFinite(float value, const char* message) {
    if (!std::isfinite(value)) throw std::invalid_argument(message);
}

}  // namespace

TextLayout::TextLayout(GlyphAtlas& atlas) : _atlas(&atlas), _buffer(hb_buffer_create()) {
    // Per-character clusters keep colour tags and line breaks exact inside ligatures.
    hb_buffer_set_cluster_level(_buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
}

TextLayout::~TextLayout() { hb_buffer_destroy(_buffer); }

void TextLayout::SetText(std::string_view text) {
    if (text == _text) return;
    _text.assign(text);
    MarkDirty();
}

// Swapping reuses both strings' storage. Afterwards _scratch holds the old text, so it must be
// filled again before the next commit, or the old text comes back.
void TextLayout::CommitScratch() {
    if (_scratch == _text) return;
    _text.swap(_scratch);
    MarkDirty();
}

void TextLayout::SetFont(std::shared_ptr<Font> font) {
    if (font == _font) return;
    _font = std::move(font);
    MarkDirty();
}

void TextLayout::SetFontSize(float pixels) {
    // The negated comparison also rejects NaN, which compares false with everything; isfinite()
    // then catches infinity.
    if (!(pixels > 0.0f) || !std::isfinite(pixels)) throw std::invalid_argument("Font size must be positive");
    if (pixels == _fontSize) return;
    _fontSize = pixels;
    MarkDirty();
}

void TextLayout::SetRect(const Rect& rect) {
    if (rect == _rect) return;
    _rect = rect;
    MarkDirty();
}

void TextLayout::SetHorizontalAlignment(HorizontalAlignment alignment) {
    if (static_cast<int>(alignment) < 0 || static_cast<int>(alignment) > 2)
        throw std::invalid_argument("HorizontalAlignment out of range");
    if (alignment == _horizontal) return;
    _horizontal = alignment;
    MarkDirty();
}

void TextLayout::SetVerticalAlignment(VerticalAlignment alignment) {
    if (static_cast<int>(alignment) < 0 || static_cast<int>(alignment) > 2)
        throw std::invalid_argument("VerticalAlignment out of range");
    if (alignment == _vertical) return;
    _vertical = alignment;
    MarkDirty();
}

void TextLayout::SetWordWrap(bool wrap) {
    if (wrap == _wordWrap) return;
    _wordWrap = wrap;
    MarkDirty();
}

void TextLayout::SetLineSpacing(float spacing) {
    RequireFinite(spacing, "Line spacing must be finite");
    if (spacing == _lineSpacing) return;
    _lineSpacing = spacing;
    MarkDirty();
}

void TextLayout::SetColor(Color color) {
    if (color == _color) return;
    _color = color;
    MarkDirty();
}

void TextLayout::SetOutlineWidth(float pixels) {
    if (!(pixels >= 0.0f) || !std::isfinite(pixels)) throw std::invalid_argument("Outline width must not be negative");
    if (pixels == _outlineWidth) return;
    _outlineWidth = pixels;
    MarkDirty();
}

void TextLayout::SetOutlineColor(Color color) {
    if (color == _outlineColor) return;
    _outlineColor = color;
    MarkDirty();
}

void TextLayout::SetRichText(bool enabled) {
    if (enabled == _richText) return;
    _richText = enabled;
    MarkDirty();
}

bool TextLayout::RebuildIfDirty() {
    // A changed generation means the atlas dropped its entries, so the pages and uv rectangles in
    // _quads no longer fit even if nothing was set here.
    if (!_dirty && _atlasGeneration == _atlas->generation()) return false;
    Rebuild();
    return true;
}

void TextLayout::Rebuild() {
    _dirty = false;
    _atlasGeneration = _atlas->generation();
    // The lists are emptied before the early return below, so a layout without font or text
    // exposes no old glyphs, and its bounds have zero size.
    _chars.clear();
    _shaped.clear();
    _quads.clear();
    _glyphs.clear();
    _lines.clear();
    _bounds = Rect(_rect.x, _rect.yMax(), 0.0f, 0.0f);

    if (_richText) {
        _richTextParser.Parse(_text, _color, _display, _spans);
    } else {
        _display.assign(_text);
        _spans.clear();
        // Place() reads a colour from _spans for each glyph, so plain text needs one span starting
        // at byte 0.
        _spans.push_back({0, _color});
    }
    if (!_font || _display.empty()) return;

    Itemise();
    Shape();
    BreakLines();
    Place();
}

void TextLayout::Itemise() {
    const std::string_view s = _display;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto offset = static_cast<std::uint32_t>(i);
        const char32_t c = Unicode::Decode(s, i);
        if (c == U'\r' && i < s.size() && s[i] == '\n') ++i;  // "\r\n" is one break
        const auto length = static_cast<std::uint8_t>(i - offset);
        if (c == U'\n' || c == U'\r') {
            _chars.push_back({offset, length, c, nullptr, 0});
            continue;
        }
        // A mark keeps the font of the character before it even if that font lacks it and the
        // glyph is 0; a different font would end the run and shape the mark apart from its base.
        // At the start of the text or after a line break it is resolved like other characters.
        if (!_chars.empty() && _chars.back().font && JoinsPrevious(c)) {
            const Font* previous = _chars.back().font;
            _chars.push_back({offset, length, c, previous, previous->GlyphIndex(c)});
            continue;
        }
        std::uint32_t glyph = 0;
        const Font& font = _font->ResolveCharacter(c, glyph);
        _chars.push_back({offset, length, c, &font, glyph});
    }
}

// Cuts the characters into runs of one font, since HarfBuzz shapes with a single font at a time.
// The loop goes one step past the end to flush the last run: for fonts A A B, ShapeRun() gets [0,
// 2) at k = 2 and [2, 3) at k = 3.
void TextLayout::Shape() {
    std::size_t runStart = 0;
    for (std::size_t k = 0; k <= _chars.size(); ++k) {
        const bool atEnd = k == _chars.size();
        if (!atEnd && k > runStart && _chars[k].font == _chars[runStart].font) continue;
        if (k > runStart && _chars[runStart].font) ShapeRun(runStart, k);
        if (atEnd) break;
        runStart = k;
        if (!_chars[k].font) {
            _shaped.push_back({nullptr, 0, _chars[k].offset, 0.0f, 0.0f, 0.0f, 0.0f, 0, kHardBreak});
            runStart = k + 1;
        }
    }
}

void TextLayout::ShapeRun(std::size_t firstChar, std::size_t endChar) {
    const Font* font = _chars[firstChar].font;
    const std::uint32_t byteStart = _chars[firstChar].offset;
    const Char& last = _chars[endChar - 1];
    const std::uint32_t byteEnd = last.offset + last.length;

    hb_buffer_clear_contents(_buffer);
    // A fixed direction makes clusters come back in rising order, which the walk over k below and
    // the colour walk in Place() rely on. The later guess fills in only unset properties, such as
    // the script.
    hb_buffer_set_direction(_buffer, HB_DIRECTION_LTR);
    // The whole text is passed with the run as a window into it, so HarfBuzz sees neighbouring
    // characters as context and cluster values are byte offsets into _display, comparable with
    // Char::offset.
    hb_buffer_add_utf8(_buffer, _display.data(), static_cast<int>(_display.size()), byteStart,
                       static_cast<int>(byteEnd - byteStart));
    hb_buffer_guess_segment_properties(_buffer);
    hb_shape(font->hbFont(), _buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(_buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(_buffer, &count);
    // At size 24 with 1000 units per em, an advance of 500 becomes 12 pixels.
    const float scale = _fontSize / static_cast<float>(font->unitsPerEm());
    std::size_t k = firstChar;
    std::uint32_t previousCluster = std::numeric_limits<std::uint32_t>::max();
    for (unsigned j = 0; j < count; ++j) {
        const std::uint32_t cluster = infos[j].cluster;
        while (k < endChar && _chars[k].offset < cluster) ++k;
        std::uint8_t flags = 0;
        // Several glyphs can share one cluster, and only the first gets flags, so no line breaks
        // inside it. A ligature's glyph carries the offset of its first character; the loop above
        // skips the others, so no break falls within it either.
        if (cluster != previousCluster && k < endChar && _chars[k].offset == cluster) {
            flags |= kClusterStart;
            if (IsSpace(_chars[k].code)) flags |= kSpace;
            if (k > 0 && CanBreakBetween(_chars[k - 1].code, _chars[k].code)) flags |= kBreakBefore;
        }
        previousCluster = cluster;
        _shaped.push_back({font, infos[j].codepoint, cluster, positions[j].x_advance * scale,
                           positions[j].x_offset * scale, positions[j].y_offset * scale, 0.0f, 0, flags});
    }
}

// Fills lines greedily, with x as the pen position on the line. With advances of 10 and a width of
// 45, "ab cd" overflows at d, since 40 + 10 > 45. lastBreak is 3, so the first line takes entries
// 0 to 2, i returns from 4 to 3, and c and d are measured again from x = 0.
void TextLayout::BreakLines() {
    const bool wrap = _wordWrap && _rect.width > 0.0f;
    const float limit = _rect.width + 1e-3f;
    const std::size_t n = _shaped.size();
    std::size_t lineStart = 0, i = 0, lastBreak = 0;
    float x = 0.0f;
    while (i < n) {
        Shaped& g = _shaped[i];
        if (g.flags & kHardBreak) {
            EndLine(lineStart, i);
            lineStart = ++i;
            lastBreak = lineStart;
            x = 0.0f;
            continue;
        }
        if (i > lineStart && (g.flags & kBreakBefore)) lastBreak = i;
        // A space never triggers a wrap but may hang over the edge. Because i must be past
        // lineStart, each wrapped line keeps at least one glyph, and a box narrower than a glyph
        // cannot stall the loop.
        if (wrap && i > lineStart && !(g.flags & kSpace) && x + g.advance > limit) {
            std::size_t at = lastBreak;
            if (at <= lineStart) {
                // No place to break on this line: break the word before this cluster.
                at = i;
                while (at > lineStart && !(_shaped[at].flags & kClusterStart)) --at;
            }
            // Fails when the line's first cluster is itself too wide: it then stays whole and
            // overflows.
            if (at > lineStart) {
                EndLine(lineStart, at);
                lineStart = i = lastBreak = at;
                x = 0.0f;
                continue;
            }
        }
        g.x = x;
        x += g.advance;
        ++i;
    }
    // Runs even when nothing is left, so text ending in a line break gets an empty last line, and
    // _lines has the one entry or more that n - 1 in Place() needs.
    EndLine(lineStart, n);
}

// Trailing spaces stay among the line's glyphs but are left out of width and textEnd, so they do
// not shift centred or right-aligned text. For "ab " with advances of 10, glyphCount is 3 and
// width is 20.
void TextLayout::EndLine(std::size_t start, std::size_t end) {
    const int line = static_cast<int>(_lines.size());
    std::size_t visibleEnd = end;
    while (visibleEnd > start && (_shaped[visibleEnd - 1].flags & kSpace)) --visibleEnd;
    for (std::size_t i = start; i < end; ++i) _shaped[i].line = line;
    const auto textSize = static_cast<std::uint32_t>(_display.size());
    TextLine result;
    // Shaped indices for now; Place() turns them into indices of glyphs().
    result.firstGlyph = static_cast<int>(start);
    result.glyphCount = static_cast<int>(end - start);
    result.textStart = start < _shaped.size() ? _shaped[start].cluster : textSize;
    result.textEnd = visibleEnd < _shaped.size() ? _shaped[visibleEnd].cluster : textSize;
    if (visibleEnd == start) result.textEnd = result.textStart;
    result.width = visibleEnd > start ? _shaped[visibleEnd - 1].x + _shaped[visibleEnd - 1].advance : 0.0f;
    _lines.push_back(result);
}

void TextLayout::Place() {
    const Font& font = *_font;
    const float ascender = font.ascender(_fontSize);
    const float descender = font.descender(_fontSize);
    const float advance = font.lineHeight(_fontSize) * _lineSpacing;
    const std::size_t n = _lines.size();
    // With ascender 20, descender -5, advance 30 and two lines, the height is 55. Centred in a box
    // of height 100 at y = 0, top is 77.5 and the baselines round to 58 and 28.
    const float height = (ascender - descender) + static_cast<float>(n - 1) * advance;

    float top = _rect.yMax();
    if (_vertical == VerticalAlignment::Middle) top = _rect.y + (_rect.height + height) * 0.5f;
    else if (_vertical == VerticalAlignment::Bottom) top = _rect.y + height;

    // Pens sit on whole pixels of the box, so glyph bitmaps land unfiltered
    // when the box itself is pixel-aligned.
    float left = std::numeric_limits<float>::max(), widest = 0.0f;
    // Not reset between lines: clusters and span starts both rise, so one forward walk finds each
    // glyph's colour.
    std::size_t span = 0;
    for (std::size_t k = 0; k < n; ++k) {
        TextLine& line = _lines[k];
        float offset = 0.0f;
        if (_horizontal == HorizontalAlignment::Center) offset = (_rect.width - line.width) * 0.5f;
        else if (_horizontal == HorizontalAlignment::Right) offset = _rect.width - line.width;
        line.x = _rect.x + std::round(offset);
        line.baseline = _rect.y + std::round(top - _rect.y - ascender - static_cast<float>(k) * advance);
        left = std::min(left, line.x);
        widest = std::max(widest, line.width);

        const auto first = static_cast<std::size_t>(line.firstGlyph);
        const auto end = first + static_cast<std::size_t>(line.glyphCount);
        // Line breaks have no placed glyph, so the two index sets drift apart: in "a\nb", b is
        // shaped entry 2 but glyph 1.
        line.firstGlyph = static_cast<int>(_glyphs.size());
        for (std::size_t i = first; i < end; ++i) {
            const Shaped& s = _shaped[i];
            while (span + 1 < _spans.size() && _spans[span + 1].start <= s.cluster) ++span;
            _glyphs.push_back({s.font, s.glyph, s.cluster,
                               Vector2(line.x + std::round(s.x + s.xOffset), line.baseline + std::round(s.yOffset)),
                               s.advance, _spans[span].color, static_cast<int>(k)});
        }
        line.glyphCount = static_cast<int>(_glyphs.size()) - line.firstGlyph;
    }
    _bounds = Rect(left, top - height, widest, height);

    // Layout space is y-up and entry.top is the bitmap's upper edge above the baseline, so
    // subtracting the height gives the lower edge: baseline 58, top 15 and height 18 put the quad
    // at y = 55. Blank glyphs add no quad, so _quads does not run parallel to _glyphs.
    auto emit = [&](const TextGlyph& g, float outline, Color color) {
        const AtlasGlyph& entry = _atlas->Get(*g.font, g.glyph, _fontSize, outline);
        if (entry.pixels.empty()) return;
        const Rect position(g.position.x + static_cast<float>(entry.left),
                            g.position.y + static_cast<float>(entry.top - entry.pixels.height),
                            static_cast<float>(entry.pixels.width), static_cast<float>(entry.pixels.height));
        _quads.push_back({position, entry.uv, color, entry.page});
    };
    // All outlines enter _quads before the first fill, so when drawn in order no outline covers a
    // neighbouring letter. An outline alpha of 0.8 on a glyph with alpha 0.5 becomes 0.4.
    if (_outlineWidth > 0.0f) {
        for (const TextGlyph& g : _glyphs) {
            Color outline = _outlineColor;
            outline.a *= g.color.a;
            emit(g, _outlineWidth, outline);
        }
    }
    for (const TextGlyph& g : _glyphs) emit(g, 0.0f, g.color);
}

}  // namespace Engine
