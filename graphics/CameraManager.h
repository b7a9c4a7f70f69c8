#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "core/SingletonBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/reflect/TypeInfo.h"
#include "graphics/CameraBase.h"

namespace Quillmoor {

// Registry of the framework's cameras, known by the names of their objects.
// It knows only what was created or added through it, and forgets only what is
// removed or destroyed through it; a camera destroyed some other way is skipped.
class CameraManager : public SingletonBehaviour<CameraManager> {
    ENGINE_COMPONENT(CameraManager, BehaviourBase)
public:
    CameraManager() { _cameras.reserve(4); }

    // A new object called `name` under the manager, carrying a new T, registered
    // even when another camera already has that name.
    template <class T> T* CreateCamera(const std::string& name) {
        Engine::GameObject* o = CreateSceneObject<T>(name);
        T* camera = o->GetComponent<T>();
        _cameras.emplace_back(camera);
        return camera;
    }

    // The first registered camera with that exact name, when it is a T; a first
    // match of another kind hides any later one.
    template <class T> T* GetCamera(const std::string& cameraName) const {
        for (const auto& ref : _cameras) {
            CameraBase* c = ref.get();
            if (c && c->gameObject()->name() == cameraName) return dynamic_cast<T*>(c);
        }
        return nullptr;
    }

    template <class T> void AddCamera(T* camera) {
        if (!camera) return;
        CameraBase* base = camera;
        if (std::find(_cameras.begin(), _cameras.end(), base) == _cameras.end()) _cameras.emplace_back(base);
    }

    // The object stays in the scene.
    template <class T> void RemoveCamera(T* camera) {
        CameraBase* base = camera;
        if (base) std::erase(_cameras, base);
    }

    void DestroyCamera(const std::string& name) { DestroyCamera(GetCamera<CameraBase>(name)); }
    // Forgets the camera and destroys its object (at the end of the frame).
    void DestroyCamera(CameraBase* cameraBase) {
        if (!cameraBase) return;
        RemoveCamera(cameraBase);
        Engine::Object::Destroy(cameraBase->gameObject());
    }

    // Registered entries, destroyed ones included (they read as empty).
    const std::vector<Engine::Ref<CameraBase>>& cameras() const { return _cameras; }

private:
    std::vector<Engine::Ref<CameraBase>> _cameras;
};

}  // namespace Quillmoor
