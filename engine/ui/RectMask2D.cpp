/*
 * Registers the mask on its object's UI node while enabled, and works out the clip box afresh from
 * the world corners on every query.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/ui/UINode.h"

namespace Engine::UI {

void RectMask2D::OnEnable() { UINode::SetMask(gameObject(), this, true); }
void RectMask2D::OnDisable() { UINode::SetMask(gameObject(), this, false); }

Rect RectMask2D::clipRect() const {
    auto* rt = dynamic_cast<const RectTransform*>(transform());
    if (!rt) return Rect{};
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // Taking extremes over all corners handles rotation: a 100 by 100 rect turned 45 degrees about
    // z clips to a box about 141 wide.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector3& v : c) {
        x0 = Mathf::Min(x0, v.x);
        x1 = Mathf::Max(x1, v.x);
        y0 = Mathf::Min(y0, v.y);
        y1 = Mathf::Max(y1, v.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

bool RectMask2D::ContainsScreenPoint(Vector2 p) const {
    Rect r = clipRect();
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

}  // namespace Engine::UI
