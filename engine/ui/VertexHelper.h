#pragma once
#include <cstdint>
#include <vector>

#include "engine/ui/UIVertex.h"

namespace Engine::UI {

// Collects the vertices and triangles a graphic generates for its rect.
// Buffers keep their capacity across Clear(), so regenerating does not allocate.
class VertexHelper {
public:
    void Clear() {
        _vertices.clear();
        _indices.clear();
    }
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
};

}  // namespace Engine::UI
