#pragma once
#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/FieldList.h"
#include "engine/ui/ColorBlock.h"
#include "screens/Roushi.h"
#include "ui/ButtonBase.h"
#include "ui/PanelBase.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// The title screen: the top menu (start, credits, options, privacy policy),
// the mode menu (Choiwari, TimeAttack, Survival, back), the master who says
// that Survival is still locked, the certificate badge once it is not, and
// the version caption. The panel reports presses through callbacks that the
// title state sets.
class TitlePanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(TitlePanel, Quillmoor::PanelBase)
public:
    // The engine's ordinary button colours, which an unlocked Survival button
    // shows (every other button keeps the framework's own).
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

    std::function<void()> onClickChoiwari;
    std::function<void()> onClickNormal;
    std::function<void()> onClickSurvivalMode;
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
    Quillmoor::ButtonBase* choiwariButton() const { return _choiwariButton.get(); }
    Quillmoor::ButtonBase* normalButton() const { return _normalButton.get(); }
    Quillmoor::ButtonBase* survivalModeButton() const { return _survivalModeButton.get(); }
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

    static void DeclareFields(Engine::FieldList<TitlePanel>& f) {
        f.Add("_topMenuRoot", &TitlePanel::_topMenuRoot)
            .Add("_startButton", &TitlePanel::_startButton)
            .Add("_menkyo", &TitlePanel::_menkyo)
            .Add("_version", &TitlePanel::_version)
            .Add("_creditButton", &TitlePanel::_creditButton)
            .Add("_optionButton", &TitlePanel::_optionButton)
            .Add("_privacyPolicyButton", &TitlePanel::_privacyPolicyButton)
            .Add("_modeSelectRoot", &TitlePanel::_modeSelectRoot)
            .Add("_backButton", &TitlePanel::_backButton)
            .Add("_choiwariButton", &TitlePanel::_choiwariButton)
            .Add("_normalButton", &TitlePanel::_normalButton)
            .Add("_survivalModeButton", &TitlePanel::_survivalModeButton)
            .Add("_roushi", &TitlePanel::_roushi)
            .Add("_choiwariBest", &TitlePanel::_choiwariBest)
            .Add("_normalBest", &TitlePanel::_normalBest)
            .Add("_survivalBest", &TitlePanel::_survivalBest)
            .Add("_survivalLock", &TitlePanel::_survivalLock);
    }
};

}  // namespace Vornik
