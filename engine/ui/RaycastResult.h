#pragma once
#include "engine/math/Vector2.h"

namespace Engine {
class GameObject;
}

namespace Engine::UI {

class Graphic;
class GraphicRaycaster;

// One graphic under a screen point. Pointers are valid for the frame the
// raycast was made in.
struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    GraphicRaycaster* module = nullptr;
    // Place of the graphic in its draw list (higher is drawn later, in front).
    int depth = 0;
    // Place of the draw list among all canvases' lists (higher is in front).
    int sortingOrder = 0;
    // Position in the front-to-back list of the raycast.
    int index = 0;
    Vector2 screenPosition;

    bool isValid() const { return gameObject != nullptr; }
};

}  // namespace Engine::UI
