#pragma once
#include "engine/core/Behaviour.h"
#include "engine/reflect/TypeInfo.h"

namespace Quillmoor::DesignPattern {

// Common root of every state component, whatever its host.
class StateBehaviourBase : public Engine::Behaviour {
    ENGINE_COMPONENT(StateBehaviourBase, Engine::Behaviour)
};

}  // namespace Quillmoor::DesignPattern
