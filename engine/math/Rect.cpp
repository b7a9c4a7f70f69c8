/*
 * Tests a point or a second rectangle against the minimum and maximum edges of a Rect.
 */
#include "engine/math/Rect.h"

namespace Engine {

bool Rect::Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }

bool Rect::Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
}

}  // namespace Engine
