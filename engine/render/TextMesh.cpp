#include "engine/render/TextMesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/text/GlyphAtlas.h"

namespace Engine {

namespace {

// A page of the shared atlas for scene materials. The interface's page
// textures upload only the atlas's dirty rectangle and then clear it, so a
// second texture of the same page cannot rely on that rectangle: this one
// sends the whole page again whenever the atlas's pixels changed.
class AtlasPageTexture final : public Texture {
public:
    AtlasPageTexture(GlyphAtlas& atlas, int page) : _atlas(&atlas), _page(page) {
        _width = atlas.pageSize();
        _height = atlas.pageSize();
        _wrapMode = TextureWrapMode::Clamp;
        _filterMode = FilterMode::Bilinear;
        _name = "GlyphAtlasPage";
    }
    ~AtlasPageTexture() override {
        // Names of a context that is gone are not ours to delete.
        if (_texture && GraphicsDevice::available() && _epoch == GraphicsDevice::epoch())
            glDeleteTextures(1, &_texture);
    }

    // Leaves the texture bound on the active unit, so callers choose the unit beforehand. Returns
    // 0 without a context.
    unsigned int GetNativeTexture() override {
        if (!GraphicsDevice::available()) return 0;
        // A new context knows nothing of the old texture, so a fresh one is made. _uploaded is
        // reset because the atlas version may not have changed, and the sampler settings must be
        // sent again.
        if (_epoch != GraphicsDevice::epoch()) {
            _texture = 0;
            glGenTextures(1, &_texture);
            _epoch = GraphicsDevice::epoch();
            _uploaded = false;
            _samplerDirty = true;
        }
        glBindTexture(GL_TEXTURE_2D, _texture);
        // A page the atlas does not have yet is skipped, leaving _uploaded false so that a later
        // call sends it.
        if (_page < _atlas->pageCount() && (!_uploaded || _version != _atlas->version())) {
            const int size = _atlas->pageSize();
            // Rows are one byte per pixel and tightly packed; GL's default alignment of 4 would
            // expect padding whenever the page size is not a multiple of 4.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, _atlas->pagePixels(_page));
            // The single red channel holds coverage. The swizzle makes shaders read (1, 1, 1,
            // coverage), so an ordinary transparent shader can tint the glyphs by vertex colour.
            const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
            _version = _atlas->version();
            _uploaded = true;
        }
        ApplySampler(_texture, false);
        return _texture;
    }

private:
    GlyphAtlas* _atlas;
    int _page;
    unsigned int _texture = 0;
    std::uint64_t _epoch = 0;
    std::uint64_t _version = 0;
    bool _uploaded = false;
};

// Kept as long as the atlas, so every text mesh of a page shares one upload.
const std::shared_ptr<Texture>& PageTexture(int page) {
    static std::vector<std::shared_ptr<Texture>> pages;
    // Fills the list up to the page asked for, so index and page number agree: asking for page 2
    // first creates 0, 1 and 2. Growth can move the entries, so the returned reference should be
    // used at once.
    while (static_cast<int>(pages.size()) <= page)
        pages.push_back(std::make_shared<AtlasPageTexture>(UI::Text::sharedAtlas(), static_cast<int>(pages.size())));
    return pages[static_cast<std::size_t>(page)];
}

}  // namespace

// Values written through these fields bypass the setters and their checks, which is why
// ApplySettings clamps the alignment and BuildMesh tests the font size again.
void TextMesh::DeclareFields(FieldList<TextMesh>& f) {
    f.Add("_text", &TextMesh::_text)
        .Add("_fontSize", &TextMesh::_fontSize)
        .Add("_alignment", &TextMesh::_alignment)
        .Add("_color", &TextMesh::_color);
}

// Wrapping is off because the layout box has no width. The layout's font size stays fixed, so
// changing _fontSize needs a new mesh but no new layout.
TextMesh::TextMesh() : _layout(UI::Text::sharedAtlas()) {
    _layout.SetWordWrap(false);
    _layout.SetFontSize(kPixelsPerEm);
}

TextMesh::~TextMesh() = default;

void TextMesh::SetText(std::string_view text) {
    if (text == _text) return;
    _text.assign(text);
    _meshDirty = true;
}

void TextMesh::SetFontSize(float size) {
    // The negated comparison catches NaN as well as zero and negative sizes; isfinite catches
    // infinity.
    if (!(size > 0.0f) || !std::isfinite(size)) throw std::invalid_argument("Font size must be positive");
    if (size == _fontSize) return;
    _fontSize = size;
    _meshDirty = true;
}

void TextMesh::SetAlignment(UI::TextAnchor alignment) {
    // The nine anchors must stay numbered 0 to 8, since ApplySettings splits the number into
    // column and row.
    if (static_cast<int>(alignment) < 0 || static_cast<int>(alignment) > 8)
        throw std::invalid_argument("TextAnchor out of range");
    if (alignment == _alignment) return;
    _alignment = alignment;
    _meshDirty = true;
}

void TextMesh::SetColor(const Color& color) {
    if (color == _color) return;
    _color = color;
    // Colour is stored in each vertex, so a change means new mesh data and not just a material
    // setting.
    _meshDirty = true;
}

// Reuses a filter and renderer already on the object and replaces their mesh and material with
// this component's own. The mesh may already exist if Rebuild ran earlier.
void TextMesh::Awake() {
    GameObject* o = gameObject();
    MeshFilter* filter = o->GetComponent<MeshFilter>();
    if (!filter) filter = o->AddComponent<MeshFilter>();
    MeshRenderer* renderer = o->GetComponent<MeshRenderer>();
    if (!renderer) renderer = o->AddComponent<MeshRenderer>();
    if (!_mesh) {
        _mesh = Mesh::Create("TextMesh");
        _mesh->MarkDynamic();
    }
    filter->SetMesh(_mesh);
    if (!_material) {
        _material = Material::Create(Shader::Find("Shaders/UnlitTransparent"));
        _material->SetName("TextMesh");
    }
    renderer->SetSharedMaterial(_material);
    // Forces a first build with whatever values the fields hold by now, even if no setter was
    // called.
    _meshDirty = true;
    Rebuild();
}

// Since setters do no more than mark, several changes in one frame cost a single rebuild here.
void TextMesh::LateUpdate() { Rebuild(); }

void TextMesh::ApplySettings() {
    // Fields may have been written directly (templates, copies): hand them all
    // over; the layout only marks itself dirty for what changed.
    _layout.SetFont(UI::Text::defaultFont());
    _layout.SetText(_text);
    // The anchor counts along rows of three: 5 gives column 5 % 3 = 2 and row 5 / 3 = 1.
    const int a = std::clamp(static_cast<int>(_alignment), 0, 8);
    _layout.SetHorizontalAlignment(static_cast<HorizontalAlignment>(a % 3));
    _layout.SetVerticalAlignment(static_cast<VerticalAlignment>(a / 3));
    _layout.SetColor(_color);
    // A box of no size at the origin: the alignment places the text around it.
    _layout.SetRect(Rect(0.0f, 0.0f, 0.0f, 0.0f));
}

// Settings go to the layout first, so that RebuildIfDirty sees this frame's changes. Without a
// font the layout is not asked to rebuild, and a stale mesh is built empty.
void TextMesh::Rebuild() {
    if (!_mesh) {
        _mesh = Mesh::Create("TextMesh");
        _mesh->MarkDynamic();
    }
    ApplySettings();
    const bool relaid = _layout.font() && _layout.RebuildIfDirty();
    if (relaid || _meshDirty) BuildMesh();
}

void TextMesh::BuildMesh() {
    _meshDirty = false;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    // One list of triangles per run of glyphs on one atlas page, in layout
    // order (outlines stay beneath their faces), with the run's page.
    std::vector<std::vector<int>> runs;
    std::vector<int> runPages;
    const bool hasFont = static_cast<bool>(_layout.font());
    const auto& quads = _layout.quads();
    const float scale = (std::isfinite(_fontSize) && _fontSize > 0.0f ? _fontSize : 1.0f) / kPixelsPerEm;
    if (hasFont) {
        vertices.reserve(quads.size() * 4);
        uv.reserve(quads.size() * 4);
        colors.reserve(quads.size() * 4);
        for (const TextQuad& q : quads) {
            if (runPages.empty() || runPages.back() != q.page) {
                runPages.push_back(q.page);
                runs.emplace_back();
            }
            const Vector2 lo = q.position.min() * scale, hi = q.position.max() * scale;
            const Vector2 uvLo = q.uv.min(), uvHi = q.uv.max();
            const int first = static_cast<int>(vertices.size());
            // Corners bottom-left, top-left, top-right, bottom-right: clockwise seen from -z.
            vertices.insert(vertices.end(), {{lo.x, lo.y, 0.0f}, {lo.x, hi.y, 0.0f}, {hi.x, hi.y, 0.0f}, {hi.x, lo.y, 0.0f}});
            uv.insert(uv.end(), {{uvLo.x, uvLo.y}, {uvLo.x, uvHi.y}, {uvHi.x, uvHi.y}, {uvHi.x, uvLo.y}});
            colors.insert(colors.end(), 4, q.color);
            runs.back().insert(runs.back().end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    }
    if (runs.empty()) runs.emplace_back();
    _mesh->Clear(false);
    _mesh->SetVertices(std::move(vertices));
    _mesh->SetUVs(std::move(uv));
    _mesh->SetColors(std::move(colors));
    _mesh->SetSubMeshCount(static_cast<int>(runs.size()));
    for (std::size_t r = 0; r < runs.size(); ++r) _mesh->SetTriangles(std::move(runs[r]), static_cast<int>(r));
    if (!_material) return;
    if (!runPages.empty()) _material->SetMainTexture(PageTexture(runPages.front()));

    // Later runs draw with copies of the material that sample their page;
    // copies are made afresh so they carry the material's current settings.
    std::vector<std::shared_ptr<Material>> materials{_material};
    for (std::size_t r = 1; r < runPages.size(); ++r) {
        auto copy = std::make_shared<Material>(*_material);
        copy->SetMainTexture(PageTexture(runPages[r]));
        materials.push_back(std::move(copy));
    }
    if (auto* renderer = gameObject() ? gameObject()->GetComponent<MeshRenderer>() : nullptr)
        renderer->SetSharedMaterials(std::move(materials));
}

}  // namespace Engine
