#pragma once
#include <fmt/format.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "engine/reflect/EnumNames.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"

namespace Engine {
class Font;
class GlyphAtlas;
}  // namespace Engine

namespace Engine::UI {

// Where the text sits in its rect.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
ENGINE_ENUM_NAMES(TextAnchor, {TextAnchor::UpperLeft, "UpperLeft"}, {TextAnchor::UpperCenter, "UpperCenter"},
                  {TextAnchor::UpperRight, "UpperRight"}, {TextAnchor::MiddleLeft, "MiddleLeft"},
                  {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
                  {TextAnchor::LowerLeft, "LowerLeft"}, {TextAnchor::LowerCenter, "LowerCenter"},
                  {TextAnchor::LowerRight, "LowerRight"})

// An interface label: UTF-8 text laid out in its rect (wrapping, alignment,
// line spacing, outline, colour tags) and drawn from the process's shared
// glyph atlas. The graphic's colour is the colour of text outside colour tags.
// Text that does not fit overflows the rect; nothing is clipped.
//
// Every glyph is drawn from the atlas page it lies on: a label whose glyphs
// are spread over pages draws one run of its mesh per page.
class Text : public Graphic {
    ENGINE_COMPONENT(Text, Graphic)

public:
    Text();
    ~Text() override;

    const std::string& text() const { return _text; }
    // Marks the label for redrawing only when the text differs.
    void SetText(std::string_view text);
    // Room for texts this long, so that setting one later allocates nothing
    // (a label that shows lines of different lengths through play).
    void ReserveText(std::size_t bytes) {
        _text.reserve(bytes);
        _scratch.reserve(bytes);
    }
    // Lays the label out once with `text` in place of its own, then puts its
    // own back: the glyphs of `text` are rasterised at the label's size and
    // outline, and the label's layout and mesh grow to its length. A label
    // that shows such a text later (a line, a number) then allocates nothing
    // for it. Called ahead of play; what the label shows does not change.
    void Prepare(std::string_view text);
    // Formats into a buffer the label keeps, so rewriting a label from numbers
    // every frame allocates nothing once warm. Marks it for redrawing only when
    // the text changed.
    template <class... Args>
    void SetTextFormat(fmt::format_string<Args...> format, Args&&... args) {
        _scratch.clear();
        fmt::format_to(std::back_inserter(_scratch), format, std::forward<Args>(args)...);
        CommitScratch();
    }

    // Null draws with defaultFont().
    const std::shared_ptr<Font>& font() const { return _font; }
    void SetFont(std::shared_ptr<Font> font);
    // Pixels per em in canvas units. std::invalid_argument unless positive and finite.
    float fontSize() const { return _fontSize; }
    void SetFontSize(float size);
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment);
    // Wrap at the rect's width.
    bool wordWrap() const { return _wordWrap; }
    void SetWordWrap(bool wrap);
    // Multiplier of the font's line height; std::invalid_argument if not finite.
    float lineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);
    // Pixels of outline drawn beneath every glyph; 0 for none.
    // std::invalid_argument if negative or not finite.
    float outlineWidth() const { return _outlineWidth; }
    void SetOutlineWidth(float width);
    Color outlineColor() const { return _outlineColor; }
    void SetOutlineColor(const Color& color);
    // Whether colour tags are read or shown as written.
    bool richText() const { return _richText; }
    void SetRichText(bool enabled);

    // The layout as last built (call Rebuild() first to bring it up to date).
    const TextLayout& layout() const { return _layout; }
    // The atlas page of the label's first glyph; null until it has glyphs.
    // The mesh names the page of every glyph (VertexHelper::textureRuns()).
    const Texture* mainTexture() const override { return _pageTexture; }
    // The texture of one page of sharedAtlas(), made on first use; it lives
    // as long as the process.
    static const Texture* atlasPageTexture(int page);

    // One atlas for every label of the process.
    static GlyphAtlas& sharedAtlas();
    // The system's "Noto Sans CJK JP", or when it is missing the system's best
    // match for Japanese text; null (labels draw nothing) without either.
    static const std::shared_ptr<Font>& defaultFont();

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    void Update() override;

private:
    void CommitScratch();
    void ApplySettings(const Rect& rect);

    std::string _text;
    std::shared_ptr<Font> _font;
    float _fontSize = 32.0f;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    bool _wordWrap = true;
    float _lineSpacing = 1.0f;
    float _outlineWidth = 0.0f;
    Color _outlineColor = Color::black();
    bool _richText = true;

    std::string _scratch;
    TextLayout _layout;
    const Texture* _pageTexture = nullptr;
    std::uint64_t _atlasGeneration = 0;  // of the atlas the mesh's uvs refer to

    static void DeclareFields(FieldList<Text>& f);
};

}  // namespace Engine::UI
