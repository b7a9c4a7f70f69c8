/*
 * Turns a tree of interface objects into draw batches in screen pixels and decides the order of
 * those lists. Building a list lays out the root canvas, walks the hierarchy collecting graphics
 * with their inherited alpha and clip, refreshes the screen meshes that changed, and merges
 * neighbours into batches if anything differs from the last call. The steps depend on that order:
 * meshes are built from matrices the layout sets, and batches copy the meshes. A registry of
 * enabled canvases feeds the draw order.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UINode.h"

namespace Engine::UI {

void Canvas::DeclareFields(FieldList<Canvas>& f) {
    f.Add("_renderMode", &Canvas::_renderMode)
        .Add("_camera", &Canvas::_camera)
        .Add("_sortingOrder", &Canvas::_sortingOrder)
        .Add("_overrideSorting", &Canvas::_overrideSorting)
        .Add("_scaleFactor", &Canvas::_scaleFactor);
}

namespace {

std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// Nearest canvas strictly above this object, enabled or not; the search starts at the parent, so
// the canvas itself is not considered.
Canvas* ParentCanvas(const Canvas* c) {
    for (const GameObject* o = c->gameObject()->ParentObject(); o; o = o->ParentObject())
        if (const UINode* n = UINode::Find(o); n && n->canvas) return n->canvas;
    return nullptr;
}

// Sibling indices from the scene root down: comparing these orders two
// objects as a depth-first walk of the scene would meet them.
void HierarchyPath(const Transform* t, std::vector<int>& out) {
    out.clear();
    for (; t; t = t->parent())
        out.push_back(t->parent() ? t->GetSiblingIndex() : World::Get().RootSiblingIndex(t->gameObject()));
    // The climb gathers indices leaf first, so they are reversed. Compared from the root, a
    // parent's path {2, 0} is a prefix of its child's {2, 0, 1} and sorts before it.
    std::reverse(out.begin(), out.end());
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = Mathf::Max(a.xMin(), b.xMin()), y0 = Mathf::Max(a.yMin(), b.yMin());
    float x1 = Mathf::Min(a.xMax(), b.xMax()), y1 = Mathf::Min(a.yMax(), b.yMax());
    // Disjoint rects collapse to zero size instead of a negative one: spans 0..10 and 20..30 give
    // x0 = 20 and x1 = 10, which Max raises to 20.
    return Rect::MinMaxRect(x0, y0, Mathf::Max(x0, x1), Mathf::Max(y0, y1));
}

}  // namespace

void Canvas::SetWorldCamera(Camera* camera) { _camera = camera; }

void Canvas::SetScaleFactor(float factor) {
    if (!(factor > 0.0f) || !std::isfinite(factor)) throw std::invalid_argument("Canvas: scale factor must be positive");
    _scaleFactor = factor;
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::isRootCanvas() const { return ParentCanvas(this) == nullptr; }

Canvas* Canvas::rootCanvas() const {
    Canvas* top = const_cast<Canvas*>(this);
    for (Canvas* p = ParentCanvas(this); p; p = ParentCanvas(p)) top = p;
    return top;
}

// Climbs until a canvas overrides sorting or has no parent, so a root canvas is its own batch root
// whatever its override flag says.
Canvas* Canvas::batchRoot() const {
    const Canvas* c = this;
    while (!c->_overrideSorting) {
        Canvas* p = ParentCanvas(c);
        if (!p) break;
        c = p;
    }
    return const_cast<Canvas*>(c);
}

Rect Canvas::pixelRect() const {
    const Canvas* root = rootCanvas();
    // The root's mode and camera count, not this canvas's own; a missing or deleted camera falls
    // back to the whole screen.
    if (root->_renderMode == RenderMode::ScreenSpaceCamera)
        if (Camera* cam = root->worldCamera()) return cam->pixelRect();
    return Rect(0.0f, 0.0f, float(Screen::width()), float(Screen::height()));
}

float Canvas::cameraDepth() const {
    const Canvas* root = rootCanvas();
    if (root->_renderMode == RenderMode::ScreenSpaceCamera)
        if (Camera* cam = root->worldCamera()) return cam->depth();
    return 0.0f;
}

void Canvas::UpdateLayout() {
    if (!isRootCanvas()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect px = pixelRect();
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
        float s = scaler->ComputeScaleFactor(px.size());
        // A zero, negative or non-finite result is ignored and the previous factor stays.
        if (s > 0.0f && std::isfinite(s)) _scaleFactor = s;
    }
    float s = _scaleFactor;
    // Set only what changed: each setter re-derives the whole subtree.
    const Vector2 half(0.5f, 0.5f);
    if (rt->anchorMin() != half) rt->SetAnchorMin(half);
    if (rt->anchorMax() != half) rt->SetAnchorMax(half);
    if (rt->pivot() != half) rt->SetPivot(half);
    // With 1920 x 1080 pixels and a factor of 2 the rect is 960 x 540 units, and the scale of 2
    // set below stretches it back over the same pixels.
    Vector2 size(px.width / s, px.height / s);
    if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
    Vector2 centre = px.center();
    if (rt->anchoredPosition() != centre) rt->SetAnchoredPosition(centre);
    Vector3 scale(s, s, 1.0f);
    if (rt->localScale() != scale) rt->SetLocalScale(scale);
    if (rt->localRotation() != Quaternion::identity()) rt->SetLocalRotation(Quaternion::identity());
}

// Attached from Awake to OnDestroy rather than while enabled, so that CollectEntries still finds a
// disabled canvas and can hide its subtree.
void Canvas::Awake() { UINode::SetCanvas(gameObject(), this, true); }
void Canvas::OnDestroy() { UINode::SetCanvas(gameObject(), this, false); }

void Canvas::OnEnable() {
    Registry().push_back(this);
    UpdateLayout();
}

void Canvas::OnDisable() { std::erase(Registry(), this); }

void Canvas::Update() { UpdateLayout(); }

void Canvas::ForceUpdateCanvases() {
    static std::vector<Canvas*> canvases;  // reused: updating every frame allocates nothing once warm
    GetCanvasesInDrawOrder(canvases);
    for (Canvas* c : canvases) c->drawBatches();
}

void Canvas::GetCanvasesInDrawOrder(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Registry())
        if (c->isActiveAndEnabled() && c->isBatchRoot()) out.push_back(c);
    struct Key {
        int group;
        float depth;
        int order;
        std::vector<int> path;
        Canvas* canvas;
        std::size_t index;  // keeps equal keys in registry order without a stable sort's buffer
    };
    // Reused between calls (the renderer asks every camera turn): the keys and
    // their paths keep their capacity, so a steady frame allocates nothing.
    static std::vector<Key> keyed;
    // Grows and never shrinks, so slots past out.size() may hold stale canvases; the sort and the
    // copy back stop at out.size() for that reason.
    if (keyed.size() < out.size()) keyed.resize(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        Canvas* c = out[i];
        Key& k = keyed[i];
        // Group and depth come from the root, while the sorting order is the canvas's own, so a
        // nested canvas stays among its root's kind.
        k.group = c->rootCanvas()->_renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0;
        k.depth = c->cameraDepth();
        k.order = c->_sortingOrder;
        HierarchyPath(c->transform(), k.path);
        k.canvas = c;
        k.index = i;
    }
    std::sort(keyed.begin(), keyed.begin() + static_cast<std::ptrdiff_t>(out.size()), [](const Key& a, const Key& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.order != b.order) return a.order < b.order;
        if (a.path != b.path) return a.path < b.path;
        return a.index < b.index;
    });
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = keyed[i].canvas;
}

// --- drawing ---------------------------------------------------------------

void Canvas::CollectEntries(Transform* node, float alpha, bool clipped, Rect clip, bool isStart) {
    GameObject* go = node->gameObject();
    if (!go->activeInHierarchy()) return;
    if (const UINode* n = UINode::Find(go)) {
        // A disabled canvas hides its subtree; one that sorts itself is drawn as its own list.
        if (!isStart && n->canvas && (!n->canvas->enabled() || n->canvas->_overrideSorting)) return;
        // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25, while a group that ignores its
        // parents starts again at its own 0.5.
        if (CanvasGroup* g = n->group) alpha = g->ignoreParentGroups() ? g->alpha() : alpha * g->alpha();
        if (RectMask2D* m = n->mask) {
            // The mask is applied before the graphic is added, so it also clips a graphic on its
            // own object. Clip and alpha are by-value parameters, so siblings are untouched.
            Rect r = m->clipRect();
            clip = clipped ? Intersect(clip, r) : r;
            clipped = true;
        }
        if (Graphic* g = n->graphic) _entries.push_back(Entry{g, alpha, clipped, clip});
    }
    for (int i = 0, n = node->childCount(); i < n; ++i) CollectEntries(node->GetChild(i), alpha, clipped, clip, false);
}

// Brings one graphic's screen mesh up to date; true when it changed.
bool Canvas::RefreshGraphic(const Entry& e) {
    Graphic* g = e.graphic;
    RectTransform* rt = g->rectTransform();
    bool regenerated = false;
    if (g->_verticesDirty || !rt || rt->rect() != g->_meshRect) {
        g->Rebuild();
        regenerated = true;
    }
    const Matrix4x4& m = rt ? rt->localToWorldMatrix() : Matrix4x4::identity();
    Color mul = g->_canvasRenderer.GetColor();
    mul.a *= e.alpha;
    // Moving or fading a graphic need not regenerate its local mesh: a new matrix or multiplier
    // gets past this return and the screen vertices are computed again.
    if (!regenerated && g->_hasScreenMesh && m == g->_screenMatrix && mul == g->_screenMultiplier) return false;
    const auto& local = g->_mesh.vertices();
    g->_screenVertices.resize(local.size());
    for (std::size_t i = 0; i < local.size(); ++i) {
        const UIVertex& v = local[i];
        g->_screenVertices[i] = UIVertex{m.MultiplyPoint3x4(v.position), v.color * mul, v.uv};
    }
    g->_screenMatrix = m;
    g->_screenMultiplier = mul;
    g->_hasScreenMesh = true;
    return true;
}

const std::vector<DrawBatch>& Canvas::drawBatches() {
    static const std::vector<DrawBatch> kNone;
    if (!isBatchRoot()) return kNone;
    if (!isActiveAndEnabled()) {
        _batches.clear();
        // Cleared together with the batches, so the list is reassembled once the canvas is enabled
        // again with graphics under it.
        _lastKeys.clear();
        return _batches;
    }
    rootCanvas()->UpdateLayout();
    _entries.clear();
    CollectEntries(transform(), 1.0f, false, Rect{}, true);

    bool changed = _entries.size() != _lastKeys.size();
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const Entry& e = _entries[i];
        e.graphic->_depth = static_cast<int>(i);
        // Runs for each entry even after a change is known, because AssembleBatches reads the
        // screen vertices of them all.
        if (RefreshGraphic(e)) changed = true;
        if (!changed) {
            // Indexing is in range here because differing sizes have already set changed.
            const EntryKey& k = _lastKeys[i];
            if (k.id != e.graphic->id() || k.culled != e.graphic->_canvasRenderer.cull() || k.clipped != e.clipped ||
                (e.clipped && k.clip != e.clip))
                changed = true;
        }
    }
    if (changed) AssembleBatches();
    return _batches;
}

void Canvas::AssembleBatches() {
    ++_rebuildCount;
    _lastKeys.clear();
    std::size_t used = 0;
    DrawBatch* current = nullptr;
    for (const Entry& e : _entries) {
        Graphic* g = e.graphic;
        // Stored before the skip below, so that keys stay index for index with the entries, culled
        // and empty graphics included.
        _lastKeys.push_back(EntryKey{g->id(), g->_canvasRenderer.cull(), e.clipped, e.clip});
        if (g->_canvasRenderer.cull() || g->_screenVertices.empty() || g->_mesh.indices().empty()) continue;
        const Material* material = g->material().get();
        // A mesh that names its textures (a label over several atlas pages)
        // is drawn run by run; any other with the graphic's texture.
        const auto& runs = g->_mesh.textureRuns();
        const std::size_t vertexCount = g->_screenVertices.size();
        const std::size_t indexCount = g->_mesh.indices().size();
        const std::size_t runCount = runs.empty() ? 1 : runs.size();
        for (std::size_t r = 0; r < runCount; ++r) {
            const Texture* texture = runs.empty() ? g->mainTexture() : runs[r].texture;
            const std::size_t firstVertex = runs.empty() ? 0 : static_cast<std::size_t>(runs[r].firstVertex);
            const std::size_t firstIndex = runs.empty() ? 0 : static_cast<std::size_t>(runs[r].firstIndex);
            const bool last = r + 1 == runCount;
            // A run ends where the next begins and the last takes what remains, so runs must be in
            // ascending order.
            const std::size_t endVertex = last ? vertexCount : static_cast<std::size_t>(runs[r + 1].firstVertex);
            const std::size_t endIndex = last ? indexCount : static_cast<std::size_t>(runs[r + 1].firstIndex);
            if (endIndex <= firstIndex || endVertex <= firstVertex) continue;
            // Only the batch being filled is a candidate, which keeps the draw order: textures A,
            // B, A give three batches, not two.
            bool same = current && current->texture == texture && current->material == material &&
                        current->clipped == e.clipped && (!e.clipped || current->clipRect == e.clip);
            if (!same) {
                // Slots from earlier calls are reused so their vectors keep capacity. Growing may
                // move the batches, but current is taken again right after.
                if (used == _batches.size()) _batches.emplace_back();
                current = &_batches[used++];
                current->vertices.clear();
                current->indices.clear();
                current->texture = texture;
                current->material = material;
                current->clipped = e.clipped;
                current->clipRect = e.clipped ? e.clip : Rect{};
            }
            // Indices of a run point into its own vertices only.
            const auto base = static_cast<std::uint32_t>(current->vertices.size() - firstVertex);
            const auto begin = g->_screenVertices.begin();
            current->vertices.insert(current->vertices.end(), begin + static_cast<std::ptrdiff_t>(firstVertex),
                                     begin + static_cast<std::ptrdiff_t>(endVertex));
            const auto& indices = g->_mesh.indices();
            // Indices count from the start of the mesh, so base shifts them: a run starting at
            // vertex 4, added to a batch of 8, has base 4, and index 5 becomes 9. In an empty
            // batch base wraps below zero and the unsigned sum wraps back, so index 4 becomes 0.
            for (std::size_t i = firstIndex; i < endIndex; ++i) current->indices.push_back(base + indices[i]);
        }
    }
    // Drops slots left over from a longer previous list.
    _batches.resize(used);
}

}  // namespace Engine::UI
