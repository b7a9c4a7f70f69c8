#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeInfo.h"

namespace Quillmoor {

// The framework's component: caches its own transform once, at creation, and
// makes child scene objects carrying given component types.
class BehaviourBase : public Engine::Behaviour {
    ENGINE_COMPONENT(BehaviourBase, Engine::Behaviour)
public:
    virtual Engine::Transform* myTransform() const { return _myTransform; }

    // A new object named `name` under this component's transform, with one new
    // component of each listed type.
    template <class... Components> Engine::GameObject* CreateSceneObject(std::string name) {
        return CreateSceneObject<Components...>(std::move(name), _myTransform);
    }
    // The same under `parent` (none: the scene root).
    template <class... Components>
    static Engine::GameObject* CreateSceneObject(std::string name, Engine::Transform* parent) {
        // Built inactive so that the components' hooks see the object already in place.
        auto* o = Engine::GameObject::Create(std::move(name), {.active = false});
        (o->AddComponent<Components>(), ...);
        o->transform()->SetParent(parent, false);
        o->SetActive(true);
        return o;
    }

protected:
    void Awake() override { _myTransform = transform(); }

    Engine::Transform* _myTransform = nullptr;
};

}  // namespace Quillmoor
