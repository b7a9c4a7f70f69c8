#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Text.h"

namespace Engine {

class Material;
class Mesh;
class Texture;

// Text shown in the scene: laid out over the interface's shared glyph atlas
// and drawn as a mesh of glyph quads by the MeshFilter and MeshRenderer on the
// same object (added when missing), with a transparent unlit material reading
// the atlas coverage. The quads lie in the object's xy plane, facing -z, in
// local units: fontSize() units per em. The alignment places the text's
// bounds around the object's origin (UpperLeft: the origin is the top-left
// corner; MiddleCenter: the centre). Text is never wrapped; "\n" breaks lines.
//
// Every glyph is drawn from the atlas page it lies on: the mesh has one
// sub-mesh per run of glyphs on one page, the renderer one material per
// sub-mesh (material() for the first, copies of it sampling the other pages).
class TextMesh : public Behaviour {
    ENGINE_COMPONENT(TextMesh, Behaviour)

public:
    // Atlas pixels per em: the resolution glyphs are rasterised at, whatever the size in the scene.
    static constexpr float kPixelsPerEm = 100.0f;

    TextMesh();
    ~TextMesh() override;

    const std::string& text() const { return _text; }
    void SetText(std::string_view text);
    // Local units per em. std::invalid_argument unless positive and finite.
    float fontSize() const { return _fontSize; }
    void SetFontSize(float size);
    UI::TextAnchor alignment() const { return _alignment; }
    void SetAlignment(UI::TextAnchor alignment);
    // Colour of text outside colour tags.
    Color color() const { return _color; }
    void SetColor(const Color& color);

    // Brings the mesh up to date now (also inactive and without a GL context),
    // when a setting, the text or the atlas changed since it was built.
    void Rebuild();
    // The glyph quads, 4 vertices per visible glyph; null before Awake.
    const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
    const std::shared_ptr<Material>& material() const { return _material; }
    // The layout as last built.
    const TextLayout& layout() const { return _layout; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void ApplySettings();
    void BuildMesh();

    std::string _text;
    float _fontSize = 1.0f;
    UI::TextAnchor _alignment = UI::TextAnchor::MiddleCenter;
    Color _color = Color::white();

    TextLayout _layout;
    std::shared_ptr<Mesh> _mesh;
    std::shared_ptr<Material> _material;
    bool _meshDirty = true;

    static void DeclareFields(FieldList<TextMesh>& f);
};

}  // namespace Engine
