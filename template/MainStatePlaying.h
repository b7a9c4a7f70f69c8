#pragma once
#include "template/MiniGameMain.h"

namespace Quillmoor {

// An empty state of the mini-game template, for the game built on it to fill.
class MainStatePlaying : public MiniGameState {
    ENGINE_COMPONENT(MainStatePlaying, DesignPattern::StateBehaviourBase)
};

}  // namespace Quillmoor
