/*
 * Plays the introductory talks as a chain of completion callbacks on one panel. Survival has a
 * single talk; other modes go through Start1, Start2 and Start3. Both routes end in PlayGame,
 * which hands the mode on to MainStatePlaying.
 */
#include "screens/MainStateTutorial.h"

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
    if (_gameMode == GameMode::Survival) {
        panel->PlayIn(TalkPanel::TalkType::StartSurvival);
        panel->onComplete = [this] { PlayGame(); };
    } else {
        panel->PlayIn(TalkPanel::TalkType::Start1);
        panel->onComplete = [this] { OnCompleteStart1(); };
    }
}

// Reuses the panel and replaces its completion handler, so the end of the next talk leads to the
// next step instead of back here.
void MainStateTutorial::OnCompleteStart1() {
    TalkPanel* panel = _panel.get();
    if (!panel) return;
    panel->PlayIn(TalkPanel::TalkType::Start2);
    panel->onComplete = [this] { OnCompleteStart2(); };
}

void MainStateTutorial::OnCompleteStart2() {
    TalkPanel* panel = _panel.get();
    if (!panel) return;
    panel->PlayIn(TalkPanel::TalkType::Start3);
    panel->onComplete = [this] { PlayGame(); };
}

void MainStateTutorial::PlayGame() {
    Main* owner = Owner();
    if (!owner) return;
    // Copied so that the initializer carries the value itself and does not read this state during
    // the change.
    const GameMode mode = _gameMode;
    owner->SetState<MainStatePlaying>([mode](MainStatePlaying* next) { next->SetGameMode(mode); });
}

void MainStateTutorial::OnExit() {
    if (TalkPanel* panel = _panel.get()) {
        // The panel's own completion handler may be what brought us here; it
        // must not reach this state again once the state is left.
        panel->onComplete = nullptr;
        // Without a manager the game object is destroyed directly, so the talk does not stay on
        // screen after the state.
        if (Quillmoor::UIManager* ui = Quillmoor::UIManager::instance())
            ui->DestroyPanel(panel);
        else
            Engine::Object::Destroy(panel->gameObject());
    }
    _panel = nullptr;
    StateBehavior<Main>::OnExit();
}

}  // namespace Vornik
