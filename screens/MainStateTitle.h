#pragma once
#include "core/Main.h"
#include "core/StateBehavior.h"
#include "engine/core/Ref.h"
#include "gameplay/GameMode.h"

namespace Vornik {

class TitlePanel;

// The title screen's state: the top menu (start, credits, options, privacy
// policy) and the mode menu. Choosing a mode leaves for the tutorial when the
// mode has one (the short game and Survival) or straight for the play
// (TimeAttack); a mode that needs an unlock (Survival) waits for it, or for
// left Shift and left Control held on a keyboard.
class MainStateTitle : public Quillmoor::DesignPattern::StateBehavior<Main> {
    ENGINE_COMPONENT(MainStateTitle, Quillmoor::DesignPattern::StateBehaviourBase)
public:
    static constexpr const char* kTitleBgm = "Wind01";

    void OnEnter() override;
    void OnExit() override;

    // A mode's button: its tutorial or its game, or, for a mode still locked
    // (neither unlocked nor the secret keys held), the master saying so.
    void OnClickMode(GameMode mode);
    void OnClickCredit();
    void OnClickOption();
    void OnClickDoushitemo();
    void OnClickPrivacyPolicy();

    // Both left Shift and left Control are held.
    static bool IsSecretKeyHeld();

    TitlePanel* panel() const { return _panel.get(); }

private:
    // Leaves for the mode's tutorial, or for the game when it has none.
    void StartMode(GameMode mode);

    Engine::Ref<TitlePanel> _panel;
};

}  // namespace Vornik
