/*
 * Turns a screen pixel into a point on a rect's plane, then into the rect's local space, then into
 * an inside test. A failure at one step ends the chain with false, and the output points stay
 * zero.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

namespace Engine::UI {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              Vector3& worldPoint) {
    worldPoint = Vector3::zero();
    if (!rect) return false;
    Vector3 normal = rect->rotation() * Vector3::forward();
    if (std::fabs(normal.z) < 1e-6f) return false;
    Vector3 origin(screenPoint.x, screenPoint.y, 0.0f);
    // The ray starts at z = 0, so t is also the z of the hit. For a plane through (0, 0, 5) facing
    // +z it is 5 at any pixel.
    float t = Vector3::Dot(rect->position() - origin, normal) / normal.z;
    worldPoint = Vector3(screenPoint.x, screenPoint.y, t);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              Vector2& localPoint) {
    localPoint = Vector2::zero();
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, world)) return false;
    Vector3 s = rect->lossyScale();
    // A zero x or y scale cannot be inverted, so stop before InverseTransformPoint.
    if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f) return false;
    Vector3 local = rect->InverseTransformPoint(world);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    localPoint = Vector2(local.x, local.y);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint) {
    Vector2 p;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, p)) return false;
    Rect r = rect->rect();
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

}  // namespace Engine::UI
