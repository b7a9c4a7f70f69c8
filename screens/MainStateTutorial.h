#pragma once
#include <cstddef>

#include "core/Main.h"
#include "core/StateBehavior.h"
#include "engine/core/Ref.h"
#include "engine/reflect/TypeInfo.h"
#include "gameplay/GameMode.h"
#include "screens/TalkPanel.h"

namespace Vornik {

// The state between the title and a game whose mode has a tutorial: the
// master plays the mode's talks (GameModeRules::tutorial) one after the other
// on one conversation panel, then the game starts in the chosen mode.
class MainStateTutorial : public Quillmoor::DesignPattern::StateBehavior<Main> {
    ENGINE_COMPONENT(MainStateTutorial, Quillmoor::DesignPattern::StateBehaviourBase)
public:
    GameMode gameMode() const { return _gameMode; }
    void SetGameMode(GameMode mode) { _gameMode = mode; }

    void OnEnter() override;
    void OnExit() override;

    // The talk on the panel has ended: the next one, or the game after the last.
    void OnCompleteTalk();
    void PlayGame();

    TalkPanel* panel() const { return _panel.get(); }

private:
    void PlayTalk(std::size_t index);

    GameMode _gameMode = GameMode::TimeAttack;
    std::size_t _talkIndex = 0;
    Engine::Ref<TalkPanel> _panel;
};

}  // namespace Vornik
