/*
 * Holds what a graphic is drawn from: a local mesh, a hit area and a renderer colour that fades
 * move. The setters here return early when nothing changes and otherwise only raise
 * _verticesDirty; Rebuild does the work later and gets its geometry from the virtual
 * OnPopulateMesh. Fades take a separate path, in which CrossFadeColor records the two end colours
 * and Update steps the renderer's colour each frame. Hit tests read the rect and transform
 * directly, so they do not need an up-to-date mesh.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UINode.h"

namespace Engine::UI {

void Graphic::DeclareFields(FieldList<Graphic>& f) {
    f.Add("_color", &Graphic::_color)
        .Add("_raycastTarget", &Graphic::_raycastTarget)
        .Add("_raycastPadding", &Graphic::_raycastPadding)
        .Add("_material", &Graphic::_material);
}

void Graphic::SetColor(const Color& c) {
    if (c == _color) return;
    _color = c;
    SetVerticesDirty();
}

// Compares pointers, so editing the same material object in place marks nothing dirty.
void Graphic::SetMaterial(std::shared_ptr<Material> material) {
    if (material == _material) return;
    _material = std::move(material);
    SetMaterialDirty();
}

// A failed cast is not cached: it gives null and is tried again on the next call, so callers must
// check the result.
RectTransform* Graphic::rectTransform() const {
    // A component's transform never changes, so one lookup serves its whole life.
    if (!_rectTransform) _rectTransform = dynamic_cast<RectTransform*>(transform());
    return _rectTransform;
}

Canvas* Graphic::canvas() const {
    for (const GameObject* o = gameObject(); o; o = o->ParentObject())
        if (const UINode* n = UINode::Find(o); n && n->canvas) return n->canvas;
    return nullptr;
}

void Graphic::SetVerticesDirty() { _verticesDirty = true; }
// The batch a graphic joins depends on its material and texture; regenerating
// is what makes the canvas look at those again.
void Graphic::SetMaterialDirty() { _verticesDirty = true; }
void Graphic::SetLayoutDirty() { _verticesDirty = true; }
void Graphic::SetAllDirty() { _verticesDirty = true; }

void Graphic::OnEnable() {
    UINode::SetGraphic(gameObject(), this, true);
    _verticesDirty = true;
}

// Depth and the screen copy are dropped because they describe a drawn graphic. The fade is left as
// it stands.
void Graphic::OnDisable() {
    UINode::SetGraphic(gameObject(), this, false);
    _depth = -1;
    _hasScreenMesh = false;
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    if (!useRGB && !useAlpha) return;
    // Starting from the colour shown now lets a new fade replace a running one without a jump.
    Color current = _canvasRenderer.GetColor();
    Color to = target;
    if (!useRGB) to = Color(current.r, current.g, current.b, target.a);
    if (!useAlpha) to.a = current.a;
    // A fade still running must stop here, or it would carry the colour on to its old target.
    if (to == current) {
        _fade.active = false;
        return;
    }
    // Also keeps zero, NaN and infinity out of the division in Update.
    if (duration <= 0.0f || !std::isfinite(duration)) {
        _fade.active = false;
        _canvasRenderer.SetColor(to);
        return;
    }
    _fade.active = true;
    _fade.ignoreTimeScale = ignoreTimeScale;
    _fade.from = current;
    _fade.to = to;
    _fade.duration = duration;
    _fade.elapsed = 0.0f;
    // The frame that starts a fade shows its start colour; time counts from the next.
    _fade.startFrame = Time::frameCount();
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor(Color(1.0f, 1.0f, 1.0f, alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::Update() {
    if (!_fade.active || Time::frameCount() == _fade.startFrame) return;
    _fade.elapsed += _fade.ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    // With a duration of 0.5 and 0.125 elapsed, t is 0.25. The clamp keeps a long last frame from
    // overshooting the target.
    float t = Mathf::Clamp01(_fade.elapsed / _fade.duration);
    _canvasRenderer.SetColor(Color::Lerp(_fade.from, _fade.to, t));
    if (t >= 1.0f) _fade.active = false;
}

bool Graphic::ContainsScreenPoint(Vector2 p) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return false;
    Rect r = rt->rect();
    const Vector4& pad = _raycastPadding;
    float x0 = r.x + pad.x, y0 = r.y + pad.y;
    float x1 = r.x + r.width - pad.z, y1 = r.y + r.height - pad.w;
    // Insets that cross leave nothing to hit: a width of 100 with 60 off the left and 50 off the
    // right puts x1 below x0.
    if (x1 < x0 || y1 < y0) return false;
    Vector3 c[4] = {rt->TransformPoint(Vector3(x0, y0, 0.0f)), rt->TransformPoint(Vector3(x0, y1, 0.0f)),
                    rt->TransformPoint(Vector3(x1, y1, 0.0f)), rt->TransformPoint(Vector3(x1, y0, 0.0f))};
    // The corners as seen on screen form a convex quad (a parallelogram under
    // any scale and rotation); a flattened one has no area and cannot be hit.
    auto cross = [](Vector3 a, Vector3 b, Vector2 q) { return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x); };
    // The cross product of the diagonals is twice the quad's area, signed by its winding: a 10 by
    // 10 square gives -200.
    float area = (c[2].x - c[0].x) * (c[3].y - c[1].y) - (c[2].y - c[0].y) * (c[3].x - c[1].x);
    if (std::fabs(area) < 1e-6f) return false;
    // A point inside lies on the same side of all four edges. Either side is accepted because
    // mirroring flips the winding, and a point on an edge gives 0 and counts as a hit.
    bool anyPos = false, anyNeg = false;
    for (int i = 0; i < 4; ++i) {
        float s = cross(c[i], c[(i + 1) % 4], p);
        if (s > 0.0f) anyPos = true;
        if (s < 0.0f) anyNeg = true;
    }
    return !(anyPos && anyNeg);
}

void Graphic::Rebuild() {
    // OnPopulateMesh adds to what the helper holds, so the old geometry has to go first.
    _mesh.Clear();
    OnPopulateMesh(_mesh);
    if (const RectTransform* rt = rectTransform()) _meshRect = rt->rect();
    _verticesDirty = false;
    _hasScreenMesh = false;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    vh.AddRect(r.min(), r.max(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), _color);
}

}  // namespace Engine::UI
