/*
 * Opens font faces for FreeType and HarfBuzz together and decides which font draws a character.
 * Both loaders go through Open(), which returns an empty pointer when a step fails. System lookups
 * ask fontconfig, or scan a bundled folder in a browser build, and open what they find through
 * OpenSystemFace(). ResolveCharacter() tries the font's own chain first and the system second. Two
 * unlocked static tables back the lookups: one holds opened system faces weakly, the other holds
 * per-character answers strongly.
 */
#include "engine/text/Font.h"

#ifdef __EMSCRIPTEN__
#include <algorithm>
#include <cctype>
#include <filesystem>
#else
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/WindowBackend.h"
#include "engine/text/FreeTypeLibrary.h"

namespace Engine {

namespace {

// Ids start at 1, so 0 marks a Font that Open() has not finished.
std::uint32_t NextFontId() {
    static std::uint32_t next = 0;
    return ++next;
}

// Fonts opened from the system's font folders, by file and face, so that every
// lookup of the same face shares one font (and one set of atlas entries).
std::map<std::pair<std::string, int>, std::weak_ptr<Font>>& SystemFaces() {
    static std::map<std::pair<std::string, int>, std::weak_ptr<Font>> faces;
    return faces;
}

// Per character, the system font that draws it (empty: none does). Holds the
// fonts strongly: layouts keep plain pointers to fallback fonts.
std::unordered_map<char32_t, std::shared_ptr<Font>>& CharacterFonts() {
    static std::unordered_map<char32_t, std::shared_ptr<Font>> fonts;
    return fonts;
}

// Hands out the live font for this file and face, or opens it anew when the weak entry is missing
// or expired. A failed open is not remembered, so the next call tries the file again.
std::shared_ptr<Font> OpenSystemFace(const char* file, int index) {
    auto key = std::make_pair(std::string(file), index);
    auto& faces = SystemFaces();
    if (auto it = faces.find(key); it != faces.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    auto font = Font::LoadFile(key.first, index);
    if (font) faces[key] = font;
    return font;
}

#ifdef __EMSCRIPTEN__
// A browser has no font configuration to ask: the "system" fonts are the font
// files the content package carries in this folder, each with its family.
constexpr const char* kBundledFontFolder = "/fonts";

struct BundledFace {
    std::string file;
    int index;
    std::string family;
};

// Scans the folder on the first call and keeps the list for the run. Faces without a family name
// are left out, which hides them from the character search as well.
const std::vector<BundledFace>& BundledFaces() {
    static const std::vector<BundledFace> faces = [] {
        std::vector<BundledFace> out;
        std::error_code ec;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(kBundledFontFolder, ec))
            if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
        // Directory order is unspecified; sorting makes it predictable which face wins when
        // several would match.
        std::sort(files.begin(), files.end());
        FT_Library library = FreeTypeLibrary::Get();
        for (const auto& file : files) {
            FT_Face face = nullptr;
            if (FT_New_Face(library, file.c_str(), 0, &face) != 0) continue;
            const FT_Long count = face->num_faces;
            FT_Done_Face(face);
            for (FT_Long i = 0; i < count; ++i) {
                if (FT_New_Face(library, file.c_str(), i, &face) != 0) continue;
                if (face->family_name) out.push_back({file, static_cast<int>(i), face->family_name});
                FT_Done_Face(face);
            }
        }
        return out;
    }();
    return faces;
}

// The size test must come first because std::equal reads as many characters from b as a has. The
// casts matter too: std::tolower is undefined for negative char values.
bool SameFamily(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
#else
// fontconfig keeps its configuration until FcFini(); releasing it at exit keeps
// leak checkers quiet about memory that is not ours.
void InitFontconfig() {
    static const bool initialised = [] {
        FcInit();
        std::atexit([] { FcFini(); });
        return true;
    }();
    (void)initialised;
}

// The face fontconfig picks for a pattern that already carries the request.
FcPattern* MatchSystemFont(FcPattern* pattern) {
    // Both substitution steps must run on the pattern before FcFontMatch(). The caller owns the
    // pattern and the returned match, which may be null, and destroys both.
    InitFontconfig();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    return FcFontMatch(nullptr, pattern, &result);
}

// The file name belongs to the match, so the match must outlive this call; OpenSystemFace() copies
// the name into its key. A match without an index means face 0.
std::shared_ptr<Font> OpenMatch(FcPattern* match) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return {};
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return OpenSystemFace(reinterpret_cast<const char*>(file), index);
}
#endif

}  // namespace

// The blob and the FreeType face may both point into _bytes, which as a member is freed only after
// this body has run.
Font::~Font() {
    if (_hbFont) hb_font_destroy(_hbFont);
    if (_hbBlob) hb_blob_destroy(_hbBlob);
    if (_face) FT_Done_Face(_face);
}

std::shared_ptr<Font> Font::LoadFile(const std::string& path, int faceIndex) {
    return Open(path, {}, faceIndex);
}

std::shared_ptr<Font> Font::LoadMemory(std::vector<std::uint8_t> bytes, int faceIndex) {
    return Open({}, std::move(bytes), faceIndex);
}

// An empty path selects the memory branch. On an early return the half-built font is destroyed,
// and the destructor's null checks let it release just the handles obtained so far.
std::shared_ptr<Font> Font::Open(std::string path, std::vector<std::uint8_t> bytes, int faceIndex) {
    // A negative index asks FreeType for the face count and still "succeeds".
    if (faceIndex < 0) throw std::invalid_argument("Font face index must not be negative");
    const bool fromMemory = path.empty();
    const std::string what = fromMemory ? std::string("<memory>") : path;

    std::shared_ptr<Font> font(new Font());
    // The bytes must be in their final place before either library sees them: both keep a pointer
    // into this buffer, so _bytes must not change afterwards.
    font->_bytes = std::move(bytes);
    font->_path = std::move(path);
    font->_faceIndex = faceIndex;

    FT_Library library = FreeTypeLibrary::Get();
    FT_Error error = fromMemory
        ? FT_New_Memory_Face(library, font->_bytes.data(), static_cast<FT_Long>(font->_bytes.size()), faceIndex, &font->_face)
        : FT_New_Face(library, font->_path.c_str(), faceIndex, &font->_face);
    if (error != 0) {
        font->_face = nullptr;
        Log::Error("Font load failed: {} (face {}), FreeType error {}", what, faceIndex, error);
        return {};
    }
    // units_per_EM becomes a divisor in the metrics and in the shaping scale, so zero must not get
    // through.
    if (!FT_IS_SCALABLE(font->_face) || font->_face->units_per_EM == 0) {
        Log::Error("Font load failed: {} (face {}) is not a scalable font", what, faceIndex);
        return {};
    }

    font->_hbBlob = fromMemory
        ? hb_blob_create(reinterpret_cast<const char*>(font->_bytes.data()), static_cast<unsigned>(font->_bytes.size()),
                         HB_MEMORY_MODE_READONLY, nullptr, nullptr)
        : hb_blob_create_from_file_or_fail(font->_path.c_str());
    if (!font->_hbBlob) {
        Log::Error("Font load failed: {} (face {}) cannot be mapped for shaping", what, faceIndex);
        return {};
    }
    hb_face_t* hbFace = hb_face_create(font->_hbBlob, static_cast<unsigned>(faceIndex));
    font->_hbFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);

    FT_Face face = font->_face;
    font->_id = NextFontId();
    font->_unitsPerEm = face->units_per_EM;
    // With this scale HarfBuzz reports advances and offsets in design units;
    // TextLayout::ShapeRun() turns them into pixels.
    hb_font_set_scale(font->_hbFont, font->_unitsPerEm, font->_unitsPerEm);
    font->_ascender = face->ascender;
    font->_descender = face->descender;
    font->_lineHeight = face->height;
    if (face->family_name) font->_familyName = face->family_name;
    if (face->style_name) font->_styleName = face->style_name;
    return font;
}

std::shared_ptr<Font> Font::FindSystem(std::string_view family) {
    // The simulation-only slice draws nothing and has no fonts to ask for.
    if (!DeviceLayerLinked()) return {};
    const std::string name(family);
#ifdef __EMSCRIPTEN__
    std::shared_ptr<Font> font;
    for (const auto& face : BundledFaces()) {
        if (!SameFamily(face.family, name)) continue;
        font = OpenSystemFace(face.file.c_str(), face.index);
        if (font) break;
    }
#else
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPattern* match = MatchSystemFont(pattern);
    FcPatternDestroy(pattern);

    std::shared_ptr<Font> font;
    if (match) {
        // fontconfig offers a nearest font even for an unknown family, so the match counts only if
        // one of its family names equals the request. A font can list several names, hence the
        // loop.
        bool sameFamily = false;
        FcChar8* candidate = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &candidate) == FcResultMatch; ++i) {
            if (FcStrCmpIgnoreCase(candidate, reinterpret_cast<const FcChar8*>(name.c_str())) == 0) {
                sameFamily = true;
                break;
            }
        }
        if (sameFamily) font = OpenMatch(match);
        FcPatternDestroy(match);
    }
#endif
    if (!font) Log::Warning("Font not found: no installed font of family \"{}\"", name);
    return font;
}

std::shared_ptr<Font> Font::FindSystemForCharacter(char32_t c) {
    if (!DeviceLayerLinked()) return {};
    auto& cache = CharacterFonts();
    // An empty answer is cached too, so a character that no font has costs a single search.
    if (auto it = cache.find(c); it != cache.end()) return it->second;

#ifdef __EMSCRIPTEN__
    std::shared_ptr<Font> font;
    for (const auto& face : BundledFaces()) {
        font = OpenSystemFace(face.file.c_str(), face.index);
        if (font && font->HasCharacter(c)) break;
        font.reset();
    }
#else
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    // Ideographs shared by Chinese, Japanese and Korean take Japanese glyph forms:
    // Japanese is the game's first language.
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPattern* match = MatchSystemFont(pattern);
    FcPatternDestroy(pattern);

    std::shared_ptr<Font> font;
    if (match) {
        FcCharSet* covered = nullptr;
        // The match is only the nearest font and may lack the character, so its coverage is
        // checked before the file is opened. The set belongs to match and is invalid after
        // FcPatternDestroy().
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) == FcResultMatch && FcCharSetHasChar(covered, c)) {
            font = OpenMatch(match);
            if (font && !font->HasCharacter(c)) font.reset();
        }
        FcPatternDestroy(match);
    }
#endif
    cache.emplace(c, font);
    return font;
}

std::uint32_t Font::GlyphIndex(char32_t c) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(_hbFont, c, &glyph) ? glyph : 0;
}

void Font::AddFallback(std::shared_ptr<Font> font) {
    if (!font) throw std::invalid_argument("Font fallback must not be empty");
    // ChainContains() is also true for the font itself, so one test rejects self-reference and
    // longer loops. If A already falls back to B, adding A to B throws; a loop would make the
    // recursive searches endless.
    if (font->ChainContains(this)) throw std::invalid_argument("Font fallback would make the chain loop back to this font");
    _fallbacks.push_back(std::move(font));
}

bool Font::ChainContains(const Font* font) const {
    if (font == this) return true;
    for (const auto& fallback : _fallbacks)
        if (fallback->ChainContains(font)) return true;
    return false;
}

// Searches depth first: with fallbacks B and D, where B falls back to C, the order is this, B, C,
// D. On failure glyph is left at 0.
const Font* Font::ResolveInChain(char32_t c, std::uint32_t& glyph) const {
    glyph = GlyphIndex(c);
    if (glyph != 0) return this;
    for (const auto& fallback : _fallbacks)
        if (const Font* found = fallback->ResolveInChain(c, glyph)) return found;
    return nullptr;
}

const Font& Font::ResolveCharacter(char32_t c, std::uint32_t& glyph) const {
    if (const Font* found = ResolveInChain(c, glyph)) return *found;
    // Only the flag of the font the search began at counts; those of its fallbacks are not
    // consulted.
    if (_systemFallback) {
        auto& cache = CharacterFonts();
        auto it = cache.find(c);
        // The plain pointer outlives the temporary because FindSystemForCharacter() has stored any
        // font it returns in the cache.
        const Font* system = it != cache.end() ? it->second.get() : FindSystemForCharacter(c).get();
        if (system) {
            glyph = system->GlyphIndex(c);
            if (glyph != 0) return *system;
        }
    }
    glyph = 0;
    return *this;
}

}  // namespace Engine
