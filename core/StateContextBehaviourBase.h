#pragma once
#include <string_view>

#include "core/BehaviourBase.h"

namespace Quillmoor::DesignPattern {

// Common root of every state-machine host, so that hosts of any state type can
// be found and handled alike.
class StateContextBehaviourBase : public BehaviourBase {
    ENGINE_COMPONENT(StateContextBehaviourBase, BehaviourBase)

protected:
    // The trace line of a switch to the state named `stateName`, when a trace
    // is open. Out of line so that the hosts' header needs no JSON.
    static void TraceStateChange(std::string_view stateName);
};

}  // namespace Quillmoor::DesignPattern
