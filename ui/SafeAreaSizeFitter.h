#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ObjectId.h"
#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"

namespace Quillmoor {

// Keeps chosen edges of an interface rectangle inside the screen's safe area
// (clear of notches and system bars); the other edges stay on the parent's.
// Expects a centred pivot. Fits on its first frame and again after its
// children or its parent changed; a new safe area alone does not refit.
// Without a camera-drawn canvas above it the rectangle keeps its layout.
class SafeAreaSizeFitter : public Engine::Behaviour {
    ENGINE_COMPONENT(SafeAreaSizeFitter, Engine::Behaviour)

public:
    // Setting an edge does not refit; call Stretch().
    bool Top() const { return top; }
    void SetTop(bool on) { top = on; }
    bool Bottom() const { return bottom; }
    void SetBottom(bool on) { bottom = on; }
    bool Left() const { return left; }
    void SetLeft(bool on) { left = on; }
    bool Right() const { return right; }
    void SetRight(bool on) { right = on; }
    void SetAllStretch() { top = bottom = left = right = true; }

    // Caches the rect transform and the root canvas above it.
    void Setup();
    // Fills the parent, then pulls each chosen edge in to the safe area.
    void Stretch();

    bool isDirty() const { return _isDirty; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Marks a fit due when the parent or the list of children differs from
    // the last one seen (the engine has no hierarchy-change hook).
    void WatchHierarchy();
    void RememberHierarchy();

    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
    Engine::RectTransform* _myRectTransform = nullptr;
    Engine::Ref<Engine::UI::Canvas> _rootCanvas;
    bool _isDirty = false;

    Engine::ObjectId _lastParent{};
    std::vector<Engine::ObjectId> _lastChildren;

    static void DeclareFields(Engine::FieldList<SafeAreaSizeFitter>& f);
};

// Registers the safe-area component that templates may carry.
void RegisterSafeAreaTypes();

}  // namespace Quillmoor
