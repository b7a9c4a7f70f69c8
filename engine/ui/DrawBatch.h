#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/ui/UIVertex.h"

namespace Engine {
class Sprite;
class Texture2D;
class Material;
}  // namespace Engine

namespace Engine::UI {

class Canvas;

// A run of consecutive graphics of one canvas that share texture, material and
// clipping, ready for one draw call. Positions are screen pixels with the
// origin at the lower-left corner; z is the transform's and may be ignored.
// Indices are triangles (three per triangle) into `vertices`.
struct DrawBatch {
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;
    // Texture to sample; null with a null sprite means plain white.
    const Texture2D* texture = nullptr;
    // Set when the texture is not known here (no sprite metrics provider):
    // every graphic of the batch then uses this sprite, whose texture the
    // renderer resolves itself.
    const Sprite* sprite = nullptr;
    // Null: the renderer's default interface material.
    const Material* material = nullptr;
    // When `clipped`, pixels outside `clipRect` (screen pixels) are discarded.
    bool clipped = false;
    Rect clipRect;
};

}  // namespace Engine::UI
