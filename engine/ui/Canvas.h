#pragma once
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/TypeInfo.h"
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/math/Rect.h"
#include "engine/ui/DrawBatch.h"

namespace Engine {
class Camera;
}

namespace Engine::UI {

class Graphic;

enum class RenderMode {
    ScreenSpaceOverlay,  // drawn over everything, after every camera
    ScreenSpaceCamera,   // drawn with its camera, over the camera's pixel rect
};
ENGINE_ENUM_NAMES(RenderMode, {RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
                  {RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"})

// The root of a tree of interface elements. A root canvas sizes its rect to
// the screen (or its camera's pixel rect) divided by its scale factor and
// places it so that canvas space maps onto screen pixels: world positions of
// everything below it are screen pixels, lower-left origin.
//
// Drawing: a root canvas, and a nested canvas that overrides sorting, each
// produce one list of draw batches in hierarchy order (drawBatches()). Nested
// canvases that do not override sorting are drawn inline with their parent's
// list. GetCanvasesInDrawOrder() gives those lists' owners back to front.
//
// For the renderer, each frame: take GetCanvasesInDrawOrder(); draw a
// ScreenSpaceCamera canvas in its camera's turn (after that camera's scene,
// before the next camera of its stack) and the overlay canvases after every
// camera, over the whole screen. Draw each batch in order with an orthographic
// projection over screen pixels (0..width, 0..height, y up), alpha blending,
// no depth test or write and no face culling, sampling `texture` (white when
// null) times the vertex colour through `material` (the default interface
// material when null), scissored to `clipRect` when `clipped`. Vertex colours
// may exceed 1 (a colour multiplier above 1); clamp after multiplying.
class Canvas final : public Behaviour {
    ENGINE_COMPONENT(Canvas, Behaviour)

public:
    RenderMode renderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode mode) { _renderMode = mode; }

    // The camera of a ScreenSpaceCamera canvas: its pixel rect is the canvas's
    // area and its depth orders the canvas among cameras. Reads null once deleted.
    Camera* worldCamera() const { return _camera.get(); }
    void SetWorldCamera(Camera* camera);

    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    // A nested canvas that overrides sorting draws as a list of its own, ordered by its sortingOrder.
    bool overrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool on) { _overrideSorting = on; }

    // Screen pixels per canvas unit.
    // A CanvasScaler on the root canvas sets it every layout.
    float scaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor);

    RectTransform* rectTransform() const;
    // No canvas above this one.
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The canvas whose draw list holds this canvas's graphics.
    Canvas* batchRoot() const;
    bool isBatchRoot() const { return batchRoot() == this; }

    // The screen pixels the root canvas covers: the screen, or the camera's pixel rect.
    Rect pixelRect() const;
    // The root canvas's camera depth (0 without a camera or camera information).
    float cameraDepth() const;

    // Sizes and places a root canvas for the current screen; nothing for nested ones.
    void UpdateLayout();

    // Draw list of a batch root, rebuilt on demand: only graphics that changed
    // regenerate; an unchanged canvas is not reassembled. Empty for canvases
    // drawn inline with their parent.
    const std::vector<DrawBatch>& drawBatches();
    // Times the draw list was reassembled; lets callers see that nothing changed.
    std::uint64_t rebuildCount() const { return _rebuildCount; }

    // Lays out every root canvas and brings every draw list up to date.
    static void ForceUpdateCanvases();
    // Enabled batch roots, back to front: camera canvases by camera depth, then
    // overlay canvases; within each, by sortingOrder, then hierarchy order.
    static void GetCanvasesInDrawOrder(std::vector<Canvas*>& out);

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Entry {
        Graphic* graphic;
        float alpha;
        bool clipped;
        Rect clip;
    };
    struct EntryKey {
        ObjectId id;
        bool culled;
        bool clipped;
        Rect clip;
    };
    void CollectEntries(Transform* node, float alpha, bool clipped, Rect clip, bool isStart);
    bool RefreshGraphic(const Entry& entry);
    void AssembleBatches();

    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> _camera;
    int _sortingOrder = 0;
    bool _overrideSorting = false;
    float _scaleFactor = 1.0f;

    std::vector<Entry> _entries;
    std::vector<EntryKey> _lastKeys;
    std::vector<DrawBatch> _batches;
    std::uint64_t _rebuildCount = 0;

    static void DeclareFields(FieldList<Canvas>& f);
};

}  // namespace Engine::UI
