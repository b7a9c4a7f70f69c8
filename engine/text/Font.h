#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;
struct hb_font_t;
struct hb_blob_t;

namespace Engine {

// One scalable face of a font file (TrueType, OpenType/CFF or a collection),
// opened for both rasterising (FreeType) and shaping (HarfBuzz). A font also
// carries a fallback chain: characters it lacks are drawn by the first font of
// the chain that has them and, as a last resort, by the system's best match for
// the character. Fonts are shared: layouts and the glyph atlas refer to them by
// shared pointer or by id().
//
// Main thread only, like the rest of the engine.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Face `faceIndex` of the file at `path`. Empty, with an error logged, when
    // the file cannot be read as a scalable font or has no such face.
    static std::shared_ptr<Font> LoadFile(const std::string& path, int faceIndex = 0);
    // The same from the bytes of a font file (as the resource store hands them);
    // the font keeps the bytes.
    static std::shared_ptr<Font> LoadMemory(std::vector<std::uint8_t> bytes, int faceIndex = 0);
    // The installed font of that family (case-insensitive), found through
    // fontconfig. Empty, with a warning logged, when no installed font has that
    // family: fontconfig's nearest substitute is not taken for the one asked.
    // Asking twice gives the same font while it is alive.
    static std::shared_ptr<Font> FindSystem(std::string_view family);
    // The system's best match for drawing `c`, preferring Japanese forms for
    // shared ideographs; empty when no installed font has the character. The
    // answer is cached per character for the whole run.
    static std::shared_ptr<Font> FindSystemForCharacter(char32_t c);

    // Unique for the run, never reused: the glyph atlas keys glyphs by it.
    std::uint32_t id() const { return _id; }
    const std::string& familyName() const { return _familyName; }
    const std::string& styleName() const { return _styleName; }
    // The file the face came from; empty for a font loaded from memory.
    const std::string& path() const { return _path; }
    int faceIndex() const { return _faceIndex; }
    int unitsPerEm() const { return _unitsPerEm; }

    // Vertical metrics at a pixel size: distance from the baseline to the top
    // of the tallest glyphs, to the bottom of the lowest (negative), and from
    // one baseline to the next.
    float ascender(float pixelSize) const { return _ascender * pixelSize / _unitsPerEm; }
    float descender(float pixelSize) const { return _descender * pixelSize / _unitsPerEm; }
    float lineHeight(float pixelSize) const { return _lineHeight * pixelSize / _unitsPerEm; }

    // This face's glyph for `c`, or 0 (the .notdef glyph) when it has none.
    std::uint32_t GlyphIndex(char32_t c) const;
    bool HasCharacter(char32_t c) const { return GlyphIndex(c) != 0; }

    const std::vector<std::shared_ptr<Font>>& fallbacks() const { return _fallbacks; }
    // Appends a font to the chain. std::invalid_argument for an empty font, for
    // this font itself, or for a font whose own chain leads back to this one.
    void AddFallback(std::shared_ptr<Font> font);
    void ClearFallbacks() { _fallbacks.clear(); }
    // Whether characters that no font of the chain has are looked up in the
    // system's fonts (on by default).
    bool systemFallback() const { return _systemFallback; }
    void SetSystemFallback(bool enabled) { _systemFallback = enabled; }

    // The font that draws `c` and its glyph there: this font, else the chain in
    // order (each with its own chain), else the system's match; when none has
    // it, this font with glyph 0. Allocates nothing once the character has been
    // resolved before.
    const Font& ResolveCharacter(char32_t c, std::uint32_t& glyph) const;

    FT_Face face() const { return _face; }
    // Shaping font at the face's design units (scale = unitsPerEm()).
    hb_font_t* hbFont() const { return _hbFont; }

private:
    Font() = default;
    static std::shared_ptr<Font> Open(std::string path, std::vector<std::uint8_t> bytes, int faceIndex);
    const Font* ResolveInChain(char32_t c, std::uint32_t& glyph) const;
    bool ChainContains(const Font* font) const;

    std::uint32_t _id = 0;
    std::string _familyName;
    std::string _styleName;
    std::string _path;
    int _faceIndex = 0;
    int _unitsPerEm = 1000;
    int _ascender = 0;
    int _descender = 0;
    int _lineHeight = 0;
    std::vector<std::uint8_t> _bytes;
    FT_Face _face = nullptr;
    hb_blob_t* _hbBlob = nullptr;
    hb_font_t* _hbFont = nullptr;
    std::vector<std::shared_ptr<Font>> _fallbacks;
    bool _systemFallback = true;
};

}  // namespace Engine
