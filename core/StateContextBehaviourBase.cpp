/*
 * Reports state-machine switches to the engine's trace.
 */
#include "core/StateContextBehaviourBase.h"

#include "engine/core/Trace.h"

namespace Quillmoor::DesignPattern {

// SetState calls this before OnEnter, so a switch made there is traced second.
void StateContextBehaviourBase::TraceStateChange(std::string_view stateName) {
    if (Engine::Trace::enabled()) Engine::Trace::Emit("state", {{"name", stateName}});
}

}  // namespace Quillmoor::DesignPattern
