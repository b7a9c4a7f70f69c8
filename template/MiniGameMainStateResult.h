#pragma once
#include "template/MiniGameMain.h"

namespace Quillmoor {

// An empty state of the mini-game template, for the game built on it to fill.
class MiniGameMainStateResult : public MiniGameState {
    ENGINE_COMPONENT(MiniGameMainStateResult, DesignPattern::StateBehaviourBase)
};

}  // namespace Quillmoor
