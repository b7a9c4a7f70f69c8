/*
 * Switches the title screen between its top menu and its mode menu, and passes presses on through
 * callbacks. Setup comes first: it wires the buttons, stores whether the locked modes are open and
 * leaves both menus hidden until PlayInTop. SetBestScores has to follow it, because the survival
 * label depends on _isMenkyo. PlayInModeSelect reads that flag and the stored survival score again
 * each time the mode menu opens.
 */
#include "screens/TitlePanel.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "gameplay/GameModeRules.h"
#include "engine/reflect/FieldCodec.h"
#include "ui/TextData.h"

namespace Vornik {

namespace {

// Maps 0..255 to 0..1 without clamping; the float divisor avoids integer division. For example,
// 128 becomes about 0.502.
constexpr Engine::Color FromBytes(int r, int g, int b, int a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

Engine::UI::ColorBlock OrdinaryColors() {
    Engine::UI::ColorBlock colors;
    colors.normalColor = FromBytes(255, 255, 255, 255);
    colors.highlightedColor = FromBytes(245, 245, 245, 255);
    colors.pressedColor = FromBytes(200, 200, 200, 255);
    colors.selectedColor = FromBytes(245, 245, 245, 255);
    colors.disabledColor = FromBytes(200, 200, 200, 128);
    colors.colorMultiplier = 1.0f;
    colors.fadeDuration = 0.1f;
    return colors;
}

// A missing root is skipped, so a layout may lack one.
void Show(Engine::RectTransform* root, bool visible) {
    if (root) root->gameObject()->SetActive(visible);
}

// The handler reads the callback when pressed, so the state may set it after
// the set-up.
void Bind(Quillmoor::ButtonBase* button, std::function<void()>& callback) {
    if (!button) return;
    // Captures the callback by reference, so it must outlive the button's handler; Setup passes
    // members of the panel. An empty callback makes the press do nothing.
    button->SetOnClick([&callback] {
        if (callback) callback();
    });
}

}  // namespace

// Initialised from a function in this source file, so static initialisers elsewhere must not rely
// on its value.
const Engine::UI::ColorBlock TitlePanel::kOrdinaryColorBlock = OrdinaryColors();

void TitlePanel::Setup(bool isMenkyo) {
    if (_startButton)
        _startButton->SetOnClick([this] {
            PlayOutTop();
            PlayInModeSelect();
        });
    if (_backButton)
        _backButton->SetOnClick([this] {
            PlayOutModeSelect();
            PlayInTop();
        });
    Bind(_creditButton.get(), onClickCredit);
    Bind(_optionButton.get(), onClickOption);
    Bind(_privacyPolicyButton.get(), onClickPrivacyPolicy);
    // A mode whose button is not found is logged and passed over, and the remaining modes are
    // still wired.
    for (const GameModeRules& rules : GameModeRules::All()) {
        Quillmoor::ButtonBase* button = modeButton(rules.mode);
        if (!button) {
            Engine::Log::Error("TitlePanel: no mode button at '{}'", rules.titleButton);
            continue;
        }
        // Copies the mode into the handler. Presses on locked modes are reported too; telling them
        // apart is left to the receiver of onClickMode.
        button->SetOnClick([this, mode = rules.mode] {
            if (onClickMode) onClickMode(mode);
        });
    }

    if (_roushi) _roushi->Setup();

    _isMenkyo = isMenkyo;
    Show(_menkyo.get(), isMenkyo);

    if (_version) _version->SetText(std::string("ver ") + Engine::Application::version());

    PlayOutTop();
    PlayOutModeSelect();
}

void TitlePanel::PlayInTop() { Show(_topMenuRoot.get(), true); }
void TitlePanel::PlayOutTop() { Show(_topMenuRoot.get(), false); }

// Searches from the panel's transform on each call. The result is null both when the path leads
// nowhere and when the object there has no ButtonBase.
Quillmoor::ButtonBase* TitlePanel::modeButton(GameMode mode) const {
    Engine::Transform* found = transform()->Find(GameModeRules::Of(mode).titleButton);
    return found ? found->GetComponent<Quillmoor::ButtonBase>() : nullptr;
}

// Modes that need no unlock yield a null button in the loop below, so their colours are left
// untouched.
void TitlePanel::PlayInModeSelect() {
    Show(_modeSelectRoot.get(), true);
    // Greyed, not disabled: a locked mode still takes the press, and the
    // master explains why it does not start.
    for (const GameModeRules& rules : GameModeRules::All())
        if (Quillmoor::ButtonBase* button = rules.needsUnlock ? modeButton(rules.mode) : nullptr)
            button->SetColors(_isMenkyo ? kOrdinaryColorBlock : Quillmoor::ButtonBase::invalidColorBlock);
    // Locked, the button says so and how to open it, in place of a best.
    Show(_survivalLock.get(), !_isMenkyo);
    // Repeats the rule of SetBestScores: the label shows only when the mode is open and the best
    // is above 0.
    if (_survivalBest) _survivalBest->gameObject()->SetActive(_isMenkyo && _survivalBestScore > 0);
}

void TitlePanel::SetBestScores(int choiwari, int timeAttack, int survival) {
    auto show = [](Quillmoor::UiTextBase* label, const char* key, int best) {
        if (!label) return;
        // A best of 0 hides the label and leaves its old text in place.
        label->gameObject()->SetActive(best > 0);
        if (best > 0) label->SetFormattedText(Quillmoor::TextData::Get(key), best);
    };
    show(_choiwariBest.get(), "Title.Best", choiwari);
    show(_normalBest.get(), "Title.Best", timeAttack);
    // The real score is kept even while the mode is locked, though the label is given 0. A best of
    // 1200 on a locked panel is stored as 1200 and stays hidden.
    _survivalBestScore = survival;
    show(_survivalBest.get(), "Title.BestSurvival", _isMenkyo ? survival : 0);
}

void TitlePanel::PlayOutModeSelect() { Show(_modeSelectRoot.get(), false); }

void TitlePanel::PlayRoushi(Roushi::MessageType type) {
    if (_roushi) _roushi->Play(type);
}

void TitlePanel::DeclareFields(Engine::FieldList<TitlePanel>& f) {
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

bool TitlePanel::OnBackKey() {
    Engine::RectTransform* modes = _modeSelectRoot.get();
    // The menu's own active flag, which Show sets, tells which menu is open, so no separate state
    // has to be kept in step.
    if (!modes || !modes->gameObject()->activeSelf()) return false;
    PlayOutModeSelect();
    PlayInTop();
    return true;
}

}  // namespace Vornik
