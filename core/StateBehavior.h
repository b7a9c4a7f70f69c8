#pragma once
#include "core/StateBehaviourBase.h"
#include "engine/core/Ref.h"

namespace Quillmoor::DesignPattern {

// A state of the host T: a component on the host's own scene object, enabled
// only while it is the host's current state.
template <class T>
class StateBehavior : public StateBehaviourBase {
public:
    T* Owner() const { return _owner.get(); }

    virtual void OnEnter() {}
    virtual void OnExit() {}

protected:
    void Awake() override { _owner = GetComponent<T>(); }

    Engine::Ref<T> _owner;
};

}  // namespace Quillmoor::DesignPattern
