#pragma once
#include "engine/reflect/TypeInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/core/RectTransform.h"
#include "engine/math/Rect.h"

namespace Engine::UI {

// Clips everything drawn below it to its rect, and keeps pointers outside the
// rect from reaching those elements. The clip is the screen-aligned bounding
// box of the rect as placed on screen.
class RectMask2D final : public Behaviour {
    ENGINE_COMPONENT(RectMask2D, Behaviour)

public:
    // Screen pixels.
    Rect clipRect() const;
    bool ContainsScreenPoint(Vector2 p) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine::UI
