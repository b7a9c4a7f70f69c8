#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/TypeInfo.h"

namespace Engine {
class GameObject;
}

namespace Quillmoor {

// Passes trigger entries on this object's collider to the receiver on
// `_target`, so that a parent can react to its children's triggers.
class CollisionListener : public Engine::Behaviour {
    ENGINE_COMPONENT(CollisionListener, Engine::Behaviour)
public:
    static void DeclareFields(Engine::FieldList<CollisionListener>& f);

    Engine::GameObject* Target() const { return _target.get(); }
    void SetTarget(Engine::GameObject* target) { _target = target; }

    // A target without a receiver is a set-up mistake: it is logged, naming
    // both objects, and the entry goes nowhere.
    void OnTriggerEnter(Engine::Collider* other) override;

private:
    Engine::Ref<Engine::GameObject> _target;
};

}  // namespace Quillmoor
