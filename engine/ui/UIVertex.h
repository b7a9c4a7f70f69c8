#pragma once
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine::UI {

// One vertex of interface geometry. Graphics fill these in their own rect
// space; canvases hand them to the renderer in screen pixels (lower-left origin).
struct UIVertex {
    Vector3 position;
    Color color = Color::white();
    Vector2 uv;
};

}  // namespace Engine::UI
