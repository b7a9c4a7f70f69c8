#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/ui/UIVertex.h"

namespace Engine {
class Texture;
class Material;
}  // namespace Engine

namespace Engine::UI {

class Canvas;

// A run of consecutive graphics of one canvas that share texture, material and
// clipping, ready for one draw call. Positions are screen pixels with the
// origin at the lower-left corner; z is the transform's and may be ignored.
// Indices are triangles (three per triangle, clockwise on screen) into
// `vertices`. Vertex colours are straight (not premultiplied) alpha.
struct DrawBatch {
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;
    // Texture to sample; null draws plain white. Kept alive by the graphics
    // that drew it for as long as they show it.
    const Texture* texture = nullptr;
    // Null: the renderer's default interface material.
    const Material* material = nullptr;
    // When `clipped`, pixels outside `clipRect` (screen pixels) are discarded.
    bool clipped = false;
    Rect clipRect;
};

}  // namespace Engine::UI
