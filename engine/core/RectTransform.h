#pragma once
#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Engine {

// The transform of an interface element: a rectangle placed relative to its
// parent's rectangle by anchors (fractions of the parent rect), a pivot
// (fraction of its own rect), an anchored position (pivot offset from the
// anchor reference point) and a size delta (size beyond the anchors' span).
// The local x/y position follows from these and is kept in step; z is free.
class RectTransform : public Transform {
public:
    Vector2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(const Vector2& v);
    Vector2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(const Vector2& v);
    Vector2 pivot() const { return _pivot; }
    void SetPivot(const Vector2& v);
    Vector2 anchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(const Vector2& v);
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(const Vector2& v);
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& v);

    // The rectangle in this transform's own space (its pivot at the origin).
    Rect rect() const;
    // The four corners in world space: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 corners[4]) const;

    // Re-derives the local position of this rect and of every rect below it
    // from the current parent rects (after a parent rect changed size).
    void ForceUpdateRectTransforms();

protected:
    void OnParentChanged() override { UpdateLocalPosition(); }

private:
    Rect ParentRect() const;
    void UpdateLocalPosition();
    void UpdateSubtree();

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _anchoredPosition{0.0f, 0.0f};
    Vector2 _sizeDelta{100.0f, 100.0f};
};

}  // namespace Engine
