#pragma once
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "core/BehaviourBase.h"
#include "core/SimpleTypeName.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace Quillmoor {

// A component with one instance per class T, reached from anywhere. A service
// that nobody created and that is not in the scene reads as empty: there is no
// creation on demand.
template <class T>
class SingletonBehaviour : public BehaviourBase {
public:
    // The registered instance; when there is none, the first active T in the
    // loaded scenes (which may be none) becomes it.
    static T* instance() {
        if (!_instance) _instance = Engine::World::Get().FindObjectOfType<T>();
        return _instance.get();
    }
    // Whether an instance is registered; does not search.
    static bool IsExistInstance() { return static_cast<bool>(_instance); }

    // A new object named after T (no namespace) under `parent`, carrying a new T
    // that becomes the instance, kept across scene loads. A second call makes a
    // second object and the newer one becomes the instance.
    static Engine::GameObject* CreateObject(Engine::Transform* parent) {
        auto* o = Engine::GameObject::Create(SimpleName(), {.active = false});
        _instance = o->AddComponent<T>();
        o->transform()->SetParent(parent, false);
        Engine::Object::DontDestroyOnLoad(o);
        o->SetActive(true);
        return o;
    }

    static std::string SimpleName() { return SimpleTypeName<T>(); }

private:
    static inline Engine::Ref<T> _instance;
};

}  // namespace Quillmoor
