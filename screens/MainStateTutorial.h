#pragma once
#include "core/Main.h"
#include "core/StateBehavior.h"
#include "engine/core/Ref.h"
#include "engine/reflect/TypeInfo.h"
#include "gameplay/GameMode.h"
#include "screens/TalkPanel.h"

namespace Vornik {

// The state between the title and a Choiwari or Survival game: the master
// explains the game in one or more talks on one conversation panel, then the
// game starts in the chosen mode.
class MainStateTutorial : public Quillmoor::DesignPattern::StateBehavior<Main> {
    ENGINE_COMPONENT(MainStateTutorial, Quillmoor::DesignPattern::StateBehaviourBase)
public:
    GameMode gameMode() const { return _gameMode; }
    void SetGameMode(GameMode mode) { _gameMode = mode; }

    void OnEnter() override;
    void OnExit() override;

    void OnCompleteStart1();
    void OnCompleteStart2();
    void PlayGame();

    TalkPanel* panel() const { return _panel.get(); }

private:
    GameMode _gameMode = GameMode::TimeAttack;
    Engine::Ref<TalkPanel> _panel;
};

}  // namespace Vornik
