/*
 * Steps one panel through the mode's list of talks: PlayTalk starts an entry, its completion
 * handler asks for the next index, and an index past the end starts the game. The mode has to be
 * set before OnEnter, which starts the first talk at once.
 */
#include "screens/MainStateTutorial.h"

#include "gameplay/GameModeRules.h"
#include "gameplay/MainStatePlaying.h"
#include "ui/CanvasType.h"
#include "ui/UIManager.h"

namespace Vornik {

void MainStateTutorial::OnEnter() {
    StateBehavior<Main>::OnEnter();
    Quillmoor::UIManager* ui = Quillmoor::UIManager::instance();
    _panel = ui ? ui->CreatePanel<TalkPanel>("Prefabs/UI/TalkPanel", Quillmoor::CanvasType::Main) : nullptr;
    TalkPanel* panel = _panel.get();
    if (!panel) return;
    panel->Setup();
    PlayTalk(0);
}

void MainStateTutorial::PlayTalk(std::size_t index) {
    TalkPanel* panel = _panel.get();
    if (!panel) return;
    const auto& talks = GameModeRules::Of(_gameMode).tutorial;
    // With two talks, indexes 0 and 1 play and index 2 starts the game; an empty list starts it at
    // index 0.
    if (index >= talks.size()) {
        PlayGame();
        return;
    }
    _talkIndex = index;
    panel->PlayIn(talks[index]);
    panel->onComplete = [this] { OnCompleteTalk(); };
}

void MainStateTutorial::OnCompleteTalk() { PlayTalk(_talkIndex + 1); }

void MainStateTutorial::PlayGame() {
    Main* owner = Owner();
    if (!owner) return;
    // A local copy lets the initializer capture the mode alone, not this state, which is being
    // left.
    const GameMode mode = _gameMode;
    owner->SetState<MainStatePlaying>([mode](MainStatePlaying* next) { next->SetGameMode(mode); });
}

void MainStateTutorial::OnExit() {
    if (TalkPanel* panel = _panel.get()) {
        // The panel's own completion handler may be what brought us here; it
        // must not reach this state again once the state is left.
        panel->onComplete = nullptr;
        if (Quillmoor::UIManager* ui = Quillmoor::UIManager::instance())
            ui->DestroyPanel(panel);
        else
            Engine::Object::Destroy(panel->gameObject());
    }
    _panel = nullptr;
    StateBehavior<Main>::OnExit();
}

}  // namespace Vornik
