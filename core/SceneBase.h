#pragma once
#include "core/ISceneBase.h"
#include "core/StateContextBehaviour.h"

namespace Quillmoor {

// How a scene controller reaches the scene changer, which sits above this
// header. Empty until the scene changer is built into the program; when set,
// it stores the scene as the changer's current one if a changer exists.
struct SceneChangerHook {
    static inline void (*registerCurrentScene)(ISceneBase* scene) = nullptr;
};

// A state-machine host that is also a scene's controller: it registers with
// the scene changer at creation, so the changer can end it before the next
// scene loads.
template <class T, class StateT>
class SceneBase : public DesignPattern::StateContextBehaviour<T, StateT>, public ISceneBase {
public:
    void Cleanup() override { DesignPattern::StateContextBehaviour<T, StateT>::Cleanup(); }

    virtual void OnEnter() {}

protected:
    void Awake() override {
        DesignPattern::StateContextBehaviour<T, StateT>::Awake();
        if (SceneChangerHook::registerCurrentScene) SceneChangerHook::registerCurrentScene(this);
    }
};

}  // namespace Quillmoor
