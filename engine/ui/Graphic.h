#pragma once
#include "engine/reflect/TypeInfo.h"
#include <cstdint>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/RectTransform.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector4.h"
#include "engine/ui/UIVertex.h"
#include "engine/ui/VertexHelper.h"

namespace Engine {
class Sprite;
class Texture;
class Material;
}  // namespace Engine

namespace Engine::UI {

class Canvas;

// The colour multiplier applied to a graphic's vertices at draw time, on top
// of the graphic's own colour. Colour transitions and fades animate it, so
// they never regenerate the graphic's mesh.
class CanvasRenderer {
public:
    Color GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    float GetAlpha() const { return _color.a; }
    void SetAlpha(float a) { _color.a = a; }
    // A culled renderer draws nothing; its graphic can still be hit.
    bool cull() const { return _cull; }
    void SetCull(bool cull) { _cull = cull; }

private:
    Color _color = Color::white();
    bool _cull = false;
};

// Base of everything an interface canvas draws: generates vertices for its
// rect, carries a colour, a material override and hit-testing settings.
// Needs a RectTransform (objects made with {.rectTransform = true}).
class Graphic : public Behaviour {
    ENGINE_COMPONENT(Graphic, Behaviour)

public:
    Color color() const { return _color; }
    void SetColor(const Color& c);
    // Whether pointer raycasts can hit this graphic.
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }
    // Insets of the hit rectangle from the rect: left, bottom, right, top.
    // Positive values shrink the hit area, negative ones grow it.
    Vector4 raycastPadding() const { return _raycastPadding; }
    void SetRaycastPadding(const Vector4& padding) { _raycastPadding = padding; }
    // Null: the renderer's default interface material.
    const std::shared_ptr<Material>& material() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> material);

    // Texture the vertices' uvs refer to; null draws white.
    virtual const Texture* mainTexture() const { return nullptr; }
    // Sprite drawn, when the graphic draws one.
    virtual const Sprite* activeSprite() const { return nullptr; }

    RectTransform* rectTransform() const;
    // The nearest canvas above (or on) this object, or null.
    Canvas* canvas() const;
    CanvasRenderer& canvasRenderer() { return _canvasRenderer; }
    const CanvasRenderer& canvasRenderer() const { return _canvasRenderer; }

    // The mesh must be generated again before it is next drawn.
    void SetVerticesDirty();
    void SetMaterialDirty();
    void SetLayoutDirty();
    void SetAllDirty();
    bool verticesDirty() const { return _verticesDirty; }

    // Animates the canvas renderer's colour to `target` over `duration`
    // seconds (scaled time unless `ignoreTimeScale`); 0 or less sets it at once.
    // Without `useAlpha` the alpha is kept; without `useRGB` only alpha changes.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha = true,
                        bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    bool isFading() const { return _fade.active; }

    // Whether `screenPoint` (pixels) falls in the padded rect as the rect is
    // placed on screen (rotation and scale included). Ignores raycastTarget and
    // the object's state; the raycaster checks those.
    bool ContainsScreenPoint(Vector2 screenPoint) const;

    // Generates the local mesh now (drawing does it on demand).
    void Rebuild();
    // The last generated mesh, in this graphic's rect space.
    const VertexHelper& mesh() const { return _mesh; }
    // Place in its canvas's drawing order at the last rebuild, or -1 if not drawn.
    int depth() const { return _depth; }

protected:
    // Fills `vh` with this graphic's geometry in its rect space. The base draws
    // one quad over the rect in the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper& vh);

    // Subclasses that override these call the base: they list the graphic for
    // drawing and run its colour fades.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class Canvas;
    void MarkCanvasDirty();

    Color _color = Color::white();
    bool _raycastTarget = true;
    Vector4 _raycastPadding{0.0f, 0.0f, 0.0f, 0.0f};
    std::shared_ptr<Material> _material;
    CanvasRenderer _canvasRenderer;
    mutable RectTransform* _rectTransform = nullptr;

    struct Fade {
        bool active = false;
        bool ignoreTimeScale = true;
        Color from, to;
        float duration = 0.0f;
        float elapsed = 0.0f;
        std::int64_t startFrame = -1;
    } _fade;

    // Mesh caches: the local mesh regenerates only when dirty or resized; the
    // screen copy only when the transform, the multiplier or the mesh changed.
    VertexHelper _mesh;
    bool _verticesDirty = true;
    bool _hasScreenMesh = false;
    Rect _meshRect;
    Matrix4x4 _screenMatrix;
    Color _screenMultiplier;
    std::vector<UIVertex> _screenVertices;
    int _depth = -1;

    static void DeclareFields(FieldList<Graphic>& f);
};

}  // namespace Engine::UI
