#pragma once
#include "core/BehaviourBase.h"
#include "engine/core/RectTransform.h"

namespace Quillmoor {

// The base of interface components: also caches the rect transform.
class UIBehaviourBase : public BehaviourBase {
    ENGINE_COMPONENT(UIBehaviourBase, BehaviourBase)
public:
    Engine::RectTransform* MyRectTransform() const { return _myRectTransform; }

protected:
    // Sets both caches itself rather than through the base's hook.
    void Awake() override;

    Engine::RectTransform* _myRectTransform = nullptr;
};

}  // namespace Quillmoor
