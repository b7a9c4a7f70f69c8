/*
 * Appends triangles, quads and rects to one vertex and one index buffer, split into runs by
 * texture. AddRect builds on AddQuad, and that on AddTriangle. A run records only where it starts,
 * so SetTexture has to come before the geometry it applies to.
 */
#include "engine/ui/VertexHelper.h"

#include <stdexcept>

namespace Engine::UI {

void VertexHelper::SetTexture(const Texture* texture) {
    if (!_runs.empty()) {
        TextureRun& last = _runs.back();
        if (last.texture == texture) return;
        // The current run got no geometry. After A with geometry, then an empty B, asking for A
        // turns B into A and pops it, so the first A run continues.
        if (last.firstVertex == currentVertCount() && last.firstIndex == currentIndexCount()) {
            last.texture = texture;
            // Replacing may make it the same as the run before: merge them.
            if (_runs.size() > 1 && _runs[_runs.size() - 2].texture == texture) _runs.pop_back();
            return;
        }
    } else if (currentVertCount() > 0 || currentIndexCount() > 0) {
        throw std::logic_error("VertexHelper::SetTexture: geometry was added before the first texture");
    }
    _runs.push_back(TextureRun{texture, currentVertCount(), currentIndexCount()});
}

void VertexHelper::AddTriangle(int a, int b, int c) {
    int n = currentVertCount();
    // All three are checked before any is stored, so a throw leaves the indices unchanged.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n)
        throw std::invalid_argument("VertexHelper::AddTriangle: index out of range");
    _indices.push_back(static_cast<std::uint32_t>(a));
    _indices.push_back(static_cast<std::uint32_t>(b));
    _indices.push_back(static_cast<std::uint32_t>(c));
}

void VertexHelper::AddQuad(const UIVertex (&corners)[4]) {
    int start = currentVertCount();
    // Vertices go in first because AddTriangle checks against their count. With 4 already present,
    // the indices added are 4, 5, 6 and 6, 7, 4.
    for (const UIVertex& v : corners) _vertices.push_back(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddRect(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color) {
    UIVertex q[4] = {
        {Vector3(min.x, min.y, 0.0f), color, Vector2(uvMin.x, uvMin.y)},
        {Vector3(min.x, max.y, 0.0f), color, Vector2(uvMin.x, uvMax.y)},
        {Vector3(max.x, max.y, 0.0f), color, Vector2(uvMax.x, uvMax.y)},
        {Vector3(max.x, min.y, 0.0f), color, Vector2(uvMax.x, uvMin.y)},
    };
    AddQuad(q);
}

}  // namespace Engine::UI
