/*
 * Lays out a label's text and turns the glyphs into textured quads for its mesh. Setters store a
 * value and mark the vertices dirty only if it changed; OnPopulateMesh later hands the settings to
 * the layout, rebuilds it and emits one rect per quad. All labels share one glyph atlas and one
 * list of page textures. Each label therefore remembers the atlas generation its mesh was built
 * from, and Update requests a new mesh once that number moves on.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/WindowBackend.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/UiAtlasTexture.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"

namespace Engine::UI {

namespace {

// Page textures live as long as the atlas, so a label's mainTexture() never dangles.
std::vector<std::unique_ptr<UiAtlasTexture>>& PageTextures() {
    static std::vector<std::unique_ptr<UiAtlasTexture>> pages;
    return pages;
}

}  // namespace

const Texture* Text::atlasPageTexture(int page) {
    if (page < 0) throw std::out_of_range("Text: atlas page out of range");
    auto& pages = PageTextures();
    // Fills the list up to the requested page, so that index and page number agree: asking for
    // page 2 first also creates 0 and 1. The list holds pointers, so its growth does not move
    // textures already handed out.
    while (static_cast<int>(pages.size()) <= page)
        pages.push_back(std::make_unique<UiAtlasTexture>(Text::sharedAtlas(), static_cast<int>(pages.size())));
    return pages[static_cast<std::size_t>(page)].get();
}

namespace {

void RequireFinite(float v, const char* message) {
    if (!std::isfinite(v)) throw std::invalid_argument(message);
}

}  // namespace

// Registers the settings only; the scratch buffer, layout, page texture and atlas generation are
// working state rebuilt from them.
void Text::DeclareFields(FieldList<Text>& f) {
    f.Add("_text", &Text::_text)
        .Add("_font", &Text::_font)
        .Add("_fontSize", &Text::_fontSize)
        .Add("_alignment", &Text::_alignment)
        .Add("_wordWrap", &Text::_wordWrap)
        .Add("_lineSpacing", &Text::_lineSpacing)
        .Add("_outlineWidth", &Text::_outlineWidth)
        .Add("_outlineColor", &Text::_outlineColor)
        .Add("_richText", &Text::_richText);
}

Text::Text() : _layout(sharedAtlas()) {}

Text::~Text() = default;

GlyphAtlas& Text::sharedAtlas() {
    static GlyphAtlas atlas;
    return atlas;
}

const std::shared_ptr<Font>& Text::defaultFont() {
    // The search runs once per process and its result is kept, even a null one. It tries the named
    // family, then a font covering the hiragana letter U+3042, then one covering the letter A.
    // Failure is logged only when a device layer is linked.
    static const std::shared_ptr<Font> font = [] {
        std::shared_ptr<Font> f = Font::FindSystem("Noto Sans CJK JP");
        if (!f) f = Font::FindSystemForCharacter(U'\u3042');
        if (!f) f = Font::FindSystemForCharacter(U'A');
        if (!f && Engine::DeviceLayerLinked()) Log::Error("No system font found: interface labels draw nothing");
        return f;
    }();
    return font;
}

void Text::SetText(std::string_view text) {
    if (text == _text) return;
    _text.assign(text);
    SetVerticesDirty();
}

void Text::Prepare(std::string_view text) {
    // The scratch buffer holds the label's own text meanwhile (it is only a
    // formatting buffer between calls), and keeps the larger capacity after.
    _scratch.assign(_text);
    _text.assign(text);
    // Runs the layout while _text holds the temporary text, which is what ApplySettings reads.
    Rebuild();
    _text.swap(_scratch);
    // The mesh was just built from the other text, so it has to be built again from the label's
    // own.
    SetVerticesDirty();
}

// Expects the new text in _scratch. After the swap _scratch holds the former text, which
// SetTextFormat clears before formatting again.
void Text::CommitScratch() {
    if (_scratch == _text) return;
    // Swapping keeps both buffers' capacity, so a label rewritten every frame stops allocating.
    _text.swap(_scratch);
    SetVerticesDirty();
}

void Text::SetFont(std::shared_ptr<Font> font) {
    if (font == _font) return;
    _font = std::move(font);
    SetVerticesDirty();
}

void Text::SetFontSize(float size) {
    // Written as a negated comparison so that NaN, which fails every comparison, is rejected too.
    if (!(size > 0.0f) || !std::isfinite(size)) throw std::invalid_argument("Font size must be positive");
    if (size == _fontSize) return;
    _fontSize = size;
    SetVerticesDirty();
}

void Text::SetAlignment(TextAnchor alignment) {
    if (static_cast<int>(alignment) < 0 || static_cast<int>(alignment) > 8)
        throw std::invalid_argument("TextAnchor out of range");
    if (alignment == _alignment) return;
    _alignment = alignment;
    SetVerticesDirty();
}

void Text::SetWordWrap(bool wrap) {
    if (wrap == _wordWrap) return;
    _wordWrap = wrap;
    SetVerticesDirty();
}

void Text::SetLineSpacing(float spacing) {
    RequireFinite(spacing, "Line spacing must be finite");
    if (spacing == _lineSpacing) return;
    _lineSpacing = spacing;
    SetVerticesDirty();
}

void Text::SetOutlineWidth(float width) {
    if (!(width >= 0.0f) || !std::isfinite(width)) throw std::invalid_argument("Outline width must be 0 or more");
    if (width == _outlineWidth) return;
    _outlineWidth = width;
    SetVerticesDirty();
}

void Text::SetOutlineColor(const Color& color) {
    if (color == _outlineColor) return;
    _outlineColor = color;
    SetVerticesDirty();
}

void Text::SetRichText(bool enabled) {
    if (enabled == _richText) return;
    _richText = enabled;
    SetVerticesDirty();
}

void Text::ApplySettings(const Rect& rect) {
    // Fields may have been written directly (templates, copies): hand them all
    // over; the layout only marks itself dirty for what changed.
    const std::shared_ptr<Font>& font = _font ? _font : defaultFont();
    _layout.SetFont(font);
    _layout.SetText(_text);
    // Values written directly skip the setters' checks, so an unusable size, spacing or outline
    // width is not passed on and the layout keeps the one it had.
    if (_fontSize > 0.0f && std::isfinite(_fontSize)) _layout.SetFontSize(_fontSize);
    // TextAnchor runs row by row, three to a row: MiddleRight is 5, so 5 % 3 = 2 picks the right
    // column and 5 / 3 = 1 the middle row. Reordering any of the three enums breaks this mapping.
    const int a = std::clamp(static_cast<int>(_alignment), 0, 8);
    _layout.SetHorizontalAlignment(static_cast<HorizontalAlignment>(a % 3));
    _layout.SetVerticalAlignment(static_cast<VerticalAlignment>(a / 3));
    _layout.SetWordWrap(_wordWrap);
    if (std::isfinite(_lineSpacing)) _layout.SetLineSpacing(_lineSpacing);
    if (_outlineWidth >= 0.0f && std::isfinite(_outlineWidth)) _layout.SetOutlineWidth(_outlineWidth);
    _layout.SetOutlineColor(_outlineColor);
    _layout.SetRichText(_richText);
    _layout.SetColor(color());
    _layout.SetRect(rect);
}

void Text::Update() {
    Graphic::Update();
    // A cleared atlas dropped the glyphs this mesh samples.
    if (_atlasGeneration != sharedAtlas().generation()) SetVerticesDirty();
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    // Taken before the layout runs: if the atlas generation changes during the rebuild, the stored
    // number is already old and the next Update asks for another mesh.
    _atlasGeneration = sharedAtlas().generation();
    ApplySettings(rt->rect());
    // Without any font, not even the default one, the label adds no quads.
    if (!_layout.font()) return;
    _layout.RebuildIfDirty();
    const auto& quads = _layout.quads();
    if (quads.empty()) return;
    // Only the first glyph's page is kept for mainTexture(); the loop below names the page for
    // each quad.
    _pageTexture = atlasPageTexture(quads.front().page);
    // Glyphs keep their layout order (outlines beneath faces) and each is
    // drawn from its own page: one run of the mesh per change of page.
    for (const TextQuad& q : quads) {
        // Set before AddRect, so the quad joins the run of its own page. Quads on pages 0, 0, 1, 0
        // make three runs.
        vh.SetTexture(atlasPageTexture(q.page));
        vh.AddRect(q.position.min(), q.position.max(), q.uv.min(), q.uv.max(), q.color);
    }
}

}  // namespace Engine::UI
