#pragma once
#include "core/BehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/reflect/FieldList.h"

namespace Quillmoor {
class DialogPanel;
}

namespace Vornik {

class Main;
class PausePanel;

// What a phone expects of the game around its screens, on the scene
// controller's object:
//  - The focus going (another window, the window hidden or minimised, the
//    program sent to the background) stops the game's clock and its sound.
//    A game in play stays paused behind the pause sheet until the player
//    resumes it; elsewhere everything goes on when the focus comes back.
//  - The back key (Escape, a phone's back key) goes to the topmost panel
//    that takes it; otherwise it pauses a game in play, and on the title it
//    asks before quitting.
class AppLifecycle : public Quillmoor::BehaviourBase {
    ENGINE_COMPONENT(AppLifecycle, Quillmoor::BehaviourBase)
public:
    static constexpr const char* kPausePanelPath = "Prefabs/UI/PausePanel";

    // Pauses a game in play and shows the pause sheet; elsewhere nothing.
    void PauseGame();
    // Takes the sheet away and lets the game run on.
    void ResumeGame();
    // Leaves the paused game for the title.
    void QuitToTitle();
    // The back key, as if pressed now.
    void OnBackKey();
    // The title's question before quitting; the answer yes ends the program.
    void AskQuit();

    bool isGamePaused() const { return _gamePaused; }
    // The clock stands while the focus is away, outside a paused game.
    bool isSuspended() const { return _suspended; }
    PausePanel* pausePanel() const { return _pausePanel.get(); }
    Quillmoor::DialogPanel* quitDialog() const { return _quitDialog.get(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnFocusLost();
    void OnFocusGained();
    // The game's clock and sound stand or run, as the pause and the focus ask.
    void ApplyClock();
    bool InPlay() const;
    static void EmitPause(bool paused, const char* reason);

    Engine::Ref<Main> _main;
    Engine::Ref<PausePanel> _pausePanel;
    Engine::Ref<Quillmoor::DialogPanel> _quitDialog;
    bool _wasFocused = true;
    bool _gamePaused = false;
    bool _suspended = false;

    static void DeclareFields(Engine::FieldList<AppLifecycle>&) {}
};

}  // namespace Vornik
