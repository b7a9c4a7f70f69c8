/*
 * Tests a screen point against the graphics of one canvas. Raycasters list themselves in a shared
 * registry while enabled. Raycast walks the hierarchy from the canvas's batch root, parents before
 * children, numbering graphics on the way, and then reports the hits in reverse.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UINode.h"

namespace Engine::UI {

namespace {
std::vector<GraphicRaycaster*>& Registry() {
    static std::vector<GraphicRaycaster*> raycasters;
    return raycasters;
}

struct Walk {
    Canvas* own;
    Vector2 point;
    int counter = 0;
    std::vector<std::pair<Graphic*, int>>& hits;

    void Visit(Transform* node, bool isStart) {
        GameObject* go = node->gameObject();
        if (!go->activeInHierarchy()) return;
        if (const UINode* n = UINode::Find(go)) {
            // A nested canvas that is disabled or sorts on its own cuts off its whole subtree. The
            // start node is exempt, as the batch root may itself override sorting.
            if (!isStart && n->canvas && (!n->canvas->enabled() || n->canvas->overrideSorting())) return;
            if (n->mask && !n->mask->ContainsScreenPoint(point)) return;
            if (Graphic* g = n->graphic) {
                // Counts graphics that are not hit as well, so raycasters sharing a batch root
                // give a graphic the same depth for the same point. If only the third graphic
                // visited is hit, its depth is 2.
                int depth = counter++;
                if (g->raycastTarget() && g->canvas() == own && g->ContainsScreenPoint(point) &&
                    CanvasGroup::AllowsRaycasts(go))
                    hits.emplace_back(g, depth);
            }
        }
        for (int i = 0, n = node->childCount(); i < n; ++i) Visit(node->GetChild(i), false);
    }
};
}  // namespace

const std::vector<GraphicRaycaster*>& GraphicRaycaster::activeRaycasters() { return Registry(); }

void GraphicRaycaster::OnEnable() { Registry().push_back(this); }
void GraphicRaycaster::OnDisable() { std::erase(Registry(), this); }

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) {
    Canvas* own = canvas();
    if (!own || !own->isActiveAndEnabled()) return;
    // Must come before the rect tests, which read the positions that layout sets.
    own->rootCanvas()->UpdateLayout();
    Rect px = own->pixelRect();
    if (screenPoint.x < px.xMin() || screenPoint.x > px.xMax() || screenPoint.y < px.yMin() || screenPoint.y > px.yMax())
        return;
    Canvas* root = own->batchRoot();
    // Kept between casts: every press casts, and play must not touch the heap.
    std::vector<Canvas*>& order = _order;
    order.clear();
    Canvas::GetCanvasesInDrawOrder(order);
    auto it = std::find(order.begin(), order.end(), root);
    // The root's place in the draw order, or -1 when it is not listed.
    int sortingOrder = it == order.end() ? -1 : static_cast<int>(it - order.begin());

    _hits.clear();
    Walk walk{own, screenPoint, 0, _hits};
    walk.Visit(root->transform(), true);
    for (auto h = walk.hits.rbegin(); h != walk.hits.rend(); ++h) {
        RaycastResult r;
        r.gameObject = h->first->gameObject();
        r.graphic = h->first;
        r.module = this;
        r.depth = h->second;
        r.sortingOrder = sortingOrder;
        r.screenPosition = screenPoint;
        results.push_back(r);
    }
}

}  // namespace Engine::UI
