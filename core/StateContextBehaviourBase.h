#pragma once
#include "core/BehaviourBase.h"

namespace Quillmoor::DesignPattern {

// Common root of every state-machine host, so that hosts of any state type can
// be found and handled alike.
class StateContextBehaviourBase : public BehaviourBase {
    ENGINE_COMPONENT(StateContextBehaviourBase, BehaviourBase)
};

}  // namespace Quillmoor::DesignPattern
