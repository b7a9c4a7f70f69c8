#pragma once
#include "engine/core/Behaviour.h"
#include "engine/reflect/TypeInfo.h"

namespace Quillmoor {

// A component that drives something; attached by a character to itself.
class ControllerBase : public Engine::Behaviour {
    ENGINE_COMPONENT(ControllerBase, Engine::Behaviour)
public:
    virtual void Setup() {}
};

}  // namespace Quillmoor
