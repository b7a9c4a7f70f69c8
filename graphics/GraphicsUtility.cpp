/*
 * Adds up a mesh's area by taking the indices three at a time and passing each triangle's corners
 * to Math::Utility::GetArea.
 */
#include "graphics/GraphicsUtility.h"

#include <cstddef>

#include "graphics/MathUtility.h"

namespace Quillmoor::Graphics {

float Utility::GetArea(const std::shared_ptr<Engine::Mesh>& mesh) {
    if (!mesh) return 0.0f;
    const std::vector<int>& indices = mesh->GetIndices(0);
    const std::vector<Engine::Vector3>& vertices = mesh->vertices();
    float area = 0.0f;
    // Testing i + 2 avoids the unsigned wrap of size() - 2 on an empty list. With 7 indices the
    // loop runs for 0 and 3, then stops.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Engine::Vector3& a = vertices[static_cast<std::size_t>(indices[i])];
        const Engine::Vector3& b = vertices[static_cast<std::size_t>(indices[i + 1])];
        const Engine::Vector3& c = vertices[static_cast<std::size_t>(indices[i + 2])];
        area += Math::Utility::GetArea(Engine::Vector2(a), Engine::Vector2(b), Engine::Vector2(c));
    }
    return area;
}

}  // namespace Quillmoor::Graphics
