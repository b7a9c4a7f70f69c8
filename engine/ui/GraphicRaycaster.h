#pragma once
#include "engine/reflect/TypeInfo.h"
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RaycastResult.h"

namespace Engine::UI {

class Canvas;

// Finds the graphics of its canvas under a screen point, for the event
// system. A graphic is hit when it is enabled on an active object, is a
// raycast target, contains the point in its padded rect as placed on screen,
// lies inside every RectMask2D above it, and no canvas group above it turns
// raycasts off. Graphics of nested canvases belong to those canvases' raycasters.
class GraphicRaycaster : public Behaviour {
    ENGINE_COMPONENT(GraphicRaycaster, Behaviour)

public:
    Canvas* canvas() const;

    // Appends the hits, front to back (last drawn first).
    void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results);

    // Enabled raycasters on active objects.
    static const std::vector<GraphicRaycaster*>& activeRaycasters();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Canvas*> _order;
    std::vector<std::pair<Graphic*, int>> _hits;
};

}  // namespace Engine::UI
