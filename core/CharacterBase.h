#pragma once
#include "core/BehaviourBase.h"
#include "core/ControllerBase.h"
#include "engine/core/Ref.h"

namespace Quillmoor {

// A character that attaches a controller to its own object and hands it control.
class CharacterBase : public BehaviourBase {
    ENGINE_COMPONENT(CharacterBase, BehaviourBase)
public:
    template <class T> T* SetupController() {
        T* controller = gameObject()->AddComponent<T>();
        _myController = controller;
        controller->Setup();
        return controller;
    }

    Engine::Ref<ControllerBase> _myController;
};

}  // namespace Quillmoor
