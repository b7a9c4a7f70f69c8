#pragma once
#include "engine/core/RectTransform.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine::UI {

// Conversions between screen pixels and interface rectangles. Canvas space
// maps onto screen pixels, so a screen point is a ray straight into the screen
// (along +z) through that pixel.
class RectTransformUtility {
public:
    // Where the ray through `screenPoint` meets the rect's plane, in the rect's
    // local space (origin at its pivot). False when the plane is edge-on or the
    // rect is flattened to nothing.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Vector2& localPoint);
    // The same point in world space.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint);
    // Screen pixels of a world point of the interface.
    static Vector2 WorldToScreenPoint(const Vector3& worldPoint) { return Vector2(worldPoint.x, worldPoint.y); }
};

}  // namespace Engine::UI
