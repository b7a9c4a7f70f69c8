#pragma once
#include "core/Main.h"
#include "core/StateBehavior.h"
#include "engine/core/Ref.h"

namespace Vornik {

class TitlePanel;

// The title screen's state: the top menu (start, credits, options, privacy
// policy) and the mode menu. Choosing a mode leaves for the tutorial (the
// short game and Survival) or straight for the play (TimeAttack); Survival
// waits for its unlock, or for left Shift and left Control held on a keyboard.
class MainStateTitle : public Quillmoor::DesignPattern::StateBehavior<Main> {
    ENGINE_COMPONENT(MainStateTitle, Quillmoor::DesignPattern::StateBehaviourBase)
public:
    static constexpr const char* kTitleBgm = "Wind01";

    void OnEnter() override;
    void OnExit() override;

    void OnClickChoiwari();
    void OnClickNormal();
    void OnClickSurvivalMode();
    void OnClickCredit();
    void OnClickOption();
    void OnClickDoushitemo();
    void OnClickPrivacyPolicy();

    // Both left Shift and left Control are held.
    static bool IsSecretKeyHeld();

    TitlePanel* panel() const { return _panel.get(); }

private:
    Engine::Ref<TitlePanel> _panel;
};

}  // namespace Vornik
