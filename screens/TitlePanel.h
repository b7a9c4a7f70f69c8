#pragma once
#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/FieldList.h"
#include "engine/ui/ColorBlock.h"
#include "gameplay/GameMode.h"
#include "screens/Roushi.h"
#include "ui/ButtonBase.h"
#include "ui/PanelBase.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// The title screen: the top menu (start, credits, options, privacy policy),
// the mode menu (a button per game mode, found at its GameModeRules::titleButton
// path, and back), the master who says that a mode is still locked, the
// certificate badge once the locked modes are open, and the version caption.
// The panel reports presses through callbacks that the title state sets.
class TitlePanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(TitlePanel, Quillmoor::PanelBase)
public:
    // The engine's ordinary button colours, which the button of an unlocked
    // mode that needs an unlock shows (every other button keeps the
    // framework's own).
    static const Engine::UI::ColorBlock kOrdinaryColorBlock;

    void Setup(bool isMenkyo);
    void PlayInTop();
    void PlayOutTop();
    void PlayInModeSelect();
    void PlayOutModeSelect();
    void PlayRoushi(Roushi::MessageType type);
    // The player's best of each mode under its button (none shown for 0).
    void SetBestScores(int choiwari, int timeAttack, int survival);
    // The back key leaves the mode menu for the top menu; on the top menu
    // the panel leaves it to the title state.
    bool OnBackKey() override;

    std::function<void(GameMode)> onClickMode;
    std::function<void()> onClickCredit;
    std::function<void()> onClickOption;
    std::function<void()> onClickPrivacyPolicy;

    bool isMenkyo() const { return _isMenkyo; }
    Engine::RectTransform* topMenuRoot() const { return _topMenuRoot.get(); }
    Engine::RectTransform* modeSelectRoot() const { return _modeSelectRoot.get(); }
    Engine::RectTransform* menkyo() const { return _menkyo.get(); }
    Quillmoor::UiTextBase* version() const { return _version.get(); }
    Quillmoor::ButtonBase* startButton() const { return _startButton.get(); }
    Quillmoor::ButtonBase* creditButton() const { return _creditButton.get(); }
    Quillmoor::ButtonBase* optionButton() const { return _optionButton.get(); }
    Quillmoor::ButtonBase* privacyPolicyButton() const { return _privacyPolicyButton.get(); }
    Quillmoor::ButtonBase* backButton() const { return _backButton.get(); }
    // The mode's button in the mode menu; nullptr when the panel has none.
    Quillmoor::ButtonBase* modeButton(GameMode mode) const;
    Roushi* roushi() const { return _roushi.get(); }
    Quillmoor::UiTextBase* choiwariBest() const { return _choiwariBest.get(); }
    Quillmoor::UiTextBase* normalBest() const { return _normalBest.get(); }
    Quillmoor::UiTextBase* survivalBest() const { return _survivalBest.get(); }
    Engine::RectTransform* survivalLock() const { return _survivalLock.get(); }

private:
    Engine::Ref<Engine::RectTransform> _topMenuRoot;
    Engine::Ref<Quillmoor::ButtonBase> _startButton;
    Engine::Ref<Engine::RectTransform> _menkyo;
    Engine::Ref<Quillmoor::UiTextBase> _version;
    Engine::Ref<Quillmoor::ButtonBase> _creditButton;
    Engine::Ref<Quillmoor::ButtonBase> _optionButton;
    Engine::Ref<Quillmoor::ButtonBase> _privacyPolicyButton;
    Engine::Ref<Engine::RectTransform> _modeSelectRoot;
    Engine::Ref<Quillmoor::ButtonBase> _backButton;
    // The first modes' buttons, declared so that replays and bots can name
    // them ("TitlePanel._normalButton"); the panel itself finds every mode's
    // button by its GameModeRules::titleButton path.
    Engine::Ref<Quillmoor::ButtonBase> _choiwariButton;
    Engine::Ref<Quillmoor::ButtonBase> _normalButton;
    Engine::Ref<Quillmoor::ButtonBase> _survivalModeButton;
    Engine::Ref<Roushi> _roushi;
    Engine::Ref<Quillmoor::UiTextBase> _choiwariBest;
    Engine::Ref<Quillmoor::UiTextBase> _normalBest;
    Engine::Ref<Quillmoor::UiTextBase> _survivalBest;
    // The lock mark and the unlock condition on a locked Survival button.
    Engine::Ref<Engine::RectTransform> _survivalLock;
    bool _isMenkyo = false;
    int _survivalBestScore = 0;

    static void DeclareFields(Engine::FieldList<TitlePanel>& f);
};

}  // namespace Vornik
