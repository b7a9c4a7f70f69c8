#include "core/AppLifecycle.h"

#include "core/Main.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "gameplay/MainStatePlaying.h"
#include "screens/MainStateWatch.h"
#include "screens/MainStateTitle.h"
#include "screens/PausePanel.h"
#include "ui/CanvasType.h"
#include "ui/DialogPanel.h"
#include "ui/TextData.h"
#include "ui/UIManager.h"

namespace Vornik {

void AppLifecycle::Awake() {
    BehaviourBase::Awake();
    _main = gameObject()->GetComponent<Main>();
    _wasFocused = Engine::Application::isFocused();
}

void AppLifecycle::OnDestroy() {
    // The clock of a world that goes on without this scene must not stay stopped.
    if (_gamePaused || _suspended) {
        _gamePaused = _suspended = false;
        ApplyClock();
    }
}

bool AppLifecycle::InPlay() const {
    const Main* main = _main.get();
    return main && main->IsState<MainStatePlaying>();
}

void AppLifecycle::EmitPause(bool paused, const char* reason) {
    // The game's clock with it, so that a script sees it stand.
    if (Engine::Trace::enabled())
        Engine::Trace::Emit("pause", {{"paused", paused}, {"reason", reason}, {"gameTime", Engine::Time::time()}});
}

void AppLifecycle::Update() {
    const bool focused = Engine::Application::isFocused();
    if (focused != _wasFocused) {
        _wasFocused = focused;
        // A watched run plays on as it was recorded: pausing it or stopping
        // its clock would make it another game. (The viewer's back key closes
        // the watch screen, which keeps the viewer's input to itself.)
        if (!MainStateWatch::watching()) {
            if (focused)
                OnFocusGained();
            else
                OnFocusLost();
        }
    }
    // A game left some other way (its end, a scene change) is not paused any more.
    if (_gamePaused && !InPlay()) {
        _gamePaused = false;
        if (PausePanel* panel = _pausePanel.get())
            if (auto* ui = Quillmoor::UIManager::instance()) ui->DestroyPanel(panel);
        _pausePanel = nullptr;
        ApplyClock();
    }
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) OnBackKey();
}

void AppLifecycle::OnFocusLost() {
    if (InPlay() && !_gamePaused) {
        PauseGame();
        if (_gamePaused) return;
    }
    if (_gamePaused) return;
    _suspended = true;
    ApplyClock();
    EmitPause(true, "focus");
}

void AppLifecycle::OnFocusGained() {
    // A paused game waits for the player on its sheet.
    if (!_suspended) return;
    _suspended = false;
    ApplyClock();
    EmitPause(false, "focus");
}

void AppLifecycle::ApplyClock() {
    const bool stand = _gamePaused || _suspended;
    Engine::Time::SetPaused(stand);
    Engine::AudioDevice::SetPaused(stand);
}

void AppLifecycle::PauseGame() {
    if (_gamePaused || !InPlay()) return;
    auto* ui = Quillmoor::UIManager::instance();
    PausePanel* panel = ui ? ui->CreatePanel<PausePanel>(kPausePanelPath, Quillmoor::CanvasType::Dialog) : nullptr;
    // Without its sheet a paused game could never be resumed.
    if (!panel) return;
    panel->Setup();
    panel->onClickResume = [this] { ResumeGame(); };
    panel->onClickTitle = [this] { QuitToTitle(); };
    _pausePanel = panel;
    _gamePaused = true;
    // Sounds stopped by the focus going stay stopped with the game.
    _suspended = false;
    ApplyClock();
    EmitPause(true, _wasFocused ? "back" : "focus");
}

void AppLifecycle::ResumeGame() {
    if (!_gamePaused) return;
    if (PausePanel* panel = _pausePanel.get())
        if (auto* ui = Quillmoor::UIManager::instance()) ui->DestroyPanel(panel);
    _pausePanel = nullptr;
    _gamePaused = false;
    // Resumed with the focus still away (a script can): the clock waits for it.
    _suspended = !Engine::Application::isFocused();
    ApplyClock();
    EmitPause(false, "resume");
}

void AppLifecycle::QuitToTitle() {
    if (!_gamePaused) return;
    ResumeGame();
    if (Main* main = _main.get())
        if (auto* playing = main->CurrentState() ? dynamic_cast<MainStatePlaying*>(main->CurrentState()) : nullptr)
            playing->Abandon();
}

void AppLifecycle::OnBackKey() {
    auto* ui = Quillmoor::UIManager::instance();
    if (ui && ui->HandleBackKey()) return;
    if (InPlay()) {
        PauseGame();
        return;
    }
    const Main* main = _main.get();
    if (main && main->IsState<MainStateTitle>()) AskQuit();
}

void AppLifecycle::AskQuit() {
    if (_quitDialog) return;
    auto* ui = Quillmoor::UIManager::instance();
    auto* dialog = ui ? ui->CreatePanel<Quillmoor::DialogPanel>(Quillmoor::CanvasType::Dialog) : nullptr;
    if (!dialog) return;
    Quillmoor::DialogPanel::Builder builder;
    builder.message = Quillmoor::TextData::Get("Title.QuitMessage");
    builder.buttonNum = Quillmoor::DialogPanel::ButtonNum::Two;
    builder.sizeType = Quillmoor::DialogPanel::SizeType::Middle;
    builder.leftButtonCaption = Quillmoor::TextData::Get("Title.QuitCancel");
    builder.rightButtonCaption = Quillmoor::TextData::Get("Title.QuitYes");
    builder.onClickLeftButton = [](Quillmoor::DialogPanel* d) { d->Close(true); };
    builder.onClickRightButton = [](Quillmoor::DialogPanel*) { Engine::Application::Quit(); };
    dialog->Setup(builder);
    _quitDialog = dialog;
}

}  // namespace Vornik
