#pragma once
#include <cstdint>
#include <vector>

#include "engine/ui/UIVertex.h"

namespace Engine {
class Texture;
}

namespace Engine::UI {

// A stretch of a mesh drawn with one texture: its vertices from `firstVertex`
// and its indices from `firstIndex`, each up to the next run's (or the end).
// Indices of a run refer only to vertices of that run.
struct TextureRun {
    const Texture* texture = nullptr;
    int firstVertex = 0;
    int firstIndex = 0;
};

// Collects the vertices and triangles a graphic generates for its rect.
// Buffers keep their capacity across Clear(), so regenerating does not allocate.
//
// A mesh is drawn with its graphic's mainTexture() unless it names textures
// itself: SetTexture starts a run of geometry drawn with that texture (a label
// whose glyphs lie on several atlas pages draws each glyph from its own page).
class VertexHelper {
public:
    void Clear() {
        _vertices.clear();
        _indices.clear();
        _runs.clear();
    }
    // What is added from now on is drawn with `texture`. Nothing changes when
    // the current run already uses it; a run that got no geometry is replaced.
    void SetTexture(const Texture* texture);
    // Empty when the mesh never named a texture.
    const std::vector<TextureRun>& textureRuns() const { return _runs; }
    int currentVertCount() const { return static_cast<int>(_vertices.size()); }
    int currentIndexCount() const { return static_cast<int>(_indices.size()); }

    void AddVert(const Vector3& position, const Color& color, const Vector2& uv) {
        _vertices.push_back(UIVertex{position, color, uv});
    }
    void AddVert(const UIVertex& v) { _vertices.push_back(v); }
    void AddTriangle(int a, int b, int c);
    // Four corners in order lower-left, upper-left, upper-right, lower-right.
    void AddQuad(const UIVertex (&corners)[4]);
    // An axis-aligned quad over `min`..`max` with uvs `uvMin`..`uvMax`.
    void AddRect(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color);

    UIVertex GetVert(int index) const { return _vertices.at(static_cast<std::size_t>(index)); }
    void SetVert(int index, const UIVertex& v) { _vertices.at(static_cast<std::size_t>(index)) = v; }

    const std::vector<UIVertex>& vertices() const { return _vertices; }
    const std::vector<std::uint32_t>& indices() const { return _indices; }

private:
    std::vector<UIVertex> _vertices;
    std::vector<std::uint32_t> _indices;
    std::vector<TextureRun> _runs;
};

}  // namespace Engine::UI
