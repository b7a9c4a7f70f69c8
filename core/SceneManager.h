#pragma once
#include <functional>
#include <string>

#include "core/ISceneBase.h"
#include "core/SceneBase.h"
#include "core/SimpleTypeName.h"
#include "core/SingletonBehaviour.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routines.h"
#include "engine/routine/WaitFor.h"

namespace Quillmoor {

// The framework's scene changer: ends the loaded scene's controller, loads the
// next engine scene over later frames and hands its controller to the caller.
class SceneManager : public SingletonBehaviour<SceneManager> {
    ENGINE_COMPONENT(SceneManager, BehaviourBase)
public:
    // The loaded scene's controller; empty once it is gone.
    ISceneBase* CurrentScene() const { return _currentSceneComponent ? _currentScene : nullptr; }
    void SetCurrentScene(ISceneBase* scene) {
        _currentScene = scene;
        _currentSceneComponent = dynamic_cast<Engine::Component*>(scene);
    }

    template <class T> void ChangeScene(const std::string& sceneName, std::function<void(T*)> onComplete = {}) {
        if (ISceneBase* current = CurrentScene()) {
            current->Cleanup();
            SetCurrentScene(nullptr);
        }
        Engine::Routines::Start(this, ChangeSceneAsync<T>(sceneName, std::move(onComplete)));
    }

    template <class T> Engine::Routine ChangeSceneAsync(std::string sceneName, std::function<void(T*)> onComplete) {
        Engine::AsyncOperationPtr load = Engine::SceneManager::LoadSceneAsync(sceneName);
        co_await Engine::WaitFor(load);
        if (onComplete) onComplete(dynamic_cast<T*>(CurrentScene()));
    }

    // A new controller of type T under the scene changer; nothing is loaded or ended.
    template <class T> T* ChangeScene() {
        return CreateSceneObject<T>(SimpleTypeName<T>())->template GetComponent<T>();
    }

protected:
    void Awake() override {
        BehaviourBase::Awake();
        // A scene's controller registers itself at its creation while a changer exists.
        SceneChangerHook::registerCurrentScene = [](ISceneBase* scene) {
            if (IsExistInstance()) instance()->SetCurrentScene(scene);
        };
    }

private:
    ISceneBase* _currentScene = nullptr;
    Engine::Ref<Engine::Component> _currentSceneComponent;
};

}  // namespace Quillmoor
