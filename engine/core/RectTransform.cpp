/*
 * Derives an interface element's size and local position from its anchors, pivot, anchored
 * position and size delta. Sizes are not stored: rect() works them out on demand up the chain of
 * parents, while the local position is stored and must be refreshed after a change. Setters that
 * alter the rect therefore refresh the whole subtree.
 */
#include "engine/core/RectTransform.h"

namespace Engine {

Rect RectTransform::ParentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    // Without a rect parent the anchors span nothing, so the size is just the size delta.
    return Rect{0.0f, 0.0f, 0.0f, 0.0f};
}

Rect RectTransform::rect() const {
    Rect pr = ParentRect();
    // With a parent 200 wide, anchors at 0.25 and 0.75 and a size delta of 20, the width is 200 *
    // 0.5 + 20 = 120; a pivot of 0.5 then puts the left edge at -60.
    Vector2 size(pr.width * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
                 pr.height * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y);
    return Rect{-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

void RectTransform::UpdateLocalPosition() {
    Rect pr = ParentRect();
    Vector2 aMin(pr.x + pr.width * _anchorMin.x, pr.y + pr.height * _anchorMin.y);
    Vector2 aMax(pr.x + pr.width * _anchorMax.x, pr.y + pr.height * _anchorMax.y);
    // The reference point lies between the anchors at the pivot's fraction: anchors at -50 and 50
    // with pivot 0.5 give 0.
    Vector2 ref(aMin.x + (aMax.x - aMin.x) * _pivot.x, aMin.y + (aMax.y - aMin.y) * _pivot.y);
    _localPosition.x = ref.x + _anchoredPosition.x;
    _localPosition.y = ref.y + _anchoredPosition.y;
    MarkDirty();
}

void RectTransform::UpdateSubtree() {
    UpdateLocalPosition();
    // Stopping at a plain transform is enough, because rects below it see an empty parent rect
    // whatever changes here.
    for (int i = 0; i < childCount(); ++i)
        if (auto* c = dynamic_cast<RectTransform*>(GetChild(i))) c->UpdateSubtree();
}

void RectTransform::ForceUpdateRectTransforms() { UpdateSubtree(); }

void RectTransform::SetAnchorMin(const Vector2& v) {
    _anchorMin = v;
    UpdateSubtree();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    _anchorMax = v;
    UpdateSubtree();
}
void RectTransform::SetPivot(const Vector2& v) {
    _pivot = v;
    UpdateSubtree();
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    _anchoredPosition = v;
    // Moving leaves the rect's size and pivot alone, so the children's local positions still hold.
    UpdateLocalPosition();
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    _sizeDelta = v;
    UpdateSubtree();
}

Vector2 RectTransform::offsetMin() const {
    return Vector2(_anchoredPosition.x - _sizeDelta.x * _pivot.x, _anchoredPosition.y - _sizeDelta.y * _pivot.y);
}

Vector2 RectTransform::offsetMax() const {
    return Vector2(_anchoredPosition.x + _sizeDelta.x * (1.0f - _pivot.x),
                   _anchoredPosition.y + _sizeDelta.y * (1.0f - _pivot.y));
}

void RectTransform::SetOffsetMin(const Vector2& v) {
    // Read before any field changes, to keep the opposite corner fixed. From offsets -50 and 50
    // with pivot 0.5, a new minimum of -30 gives size delta 80 and position 10, so the maximum
    // stays 10 + 40 = 50.
    Vector2 max = offsetMax();
    _sizeDelta = max - v;
    _anchoredPosition = Vector2(v.x + _sizeDelta.x * _pivot.x, v.y + _sizeDelta.y * _pivot.y);
    UpdateSubtree();
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    Vector2 min = offsetMin();
    _sizeDelta = v - min;
    _anchoredPosition = Vector2(min.x + _sizeDelta.x * _pivot.x, min.y + _sizeDelta.y * _pivot.y);
    UpdateSubtree();
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    Rect r = rect();
    corners[0] = TransformPoint(Vector3(r.x, r.y, 0.0f));
    corners[1] = TransformPoint(Vector3(r.x, r.y + r.height, 0.0f));
    corners[2] = TransformPoint(Vector3(r.x + r.width, r.y + r.height, 0.0f));
    corners[3] = TransformPoint(Vector3(r.x + r.width, r.y, 0.0f));
}

}  // namespace Engine
