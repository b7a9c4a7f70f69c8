#pragma once
#include "template/MiniGameMain.h"

namespace Quillmoor {

// An empty state of the mini-game template, for the game built on it to fill.
class MiniGameMainStateTutorial : public MiniGameState {
    ENGINE_COMPONENT(MiniGameMainStateTutorial, DesignPattern::StateBehaviourBase)
};

}  // namespace Quillmoor
