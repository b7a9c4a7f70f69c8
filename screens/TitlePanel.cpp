#include "screens/TitlePanel.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "ui/TextData.h"

namespace Vornik {

namespace {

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

void Show(Engine::RectTransform* root, bool visible) {
    if (root) root->gameObject()->SetActive(visible);
}

// The handler reads the callback when pressed, so the state may set it after
// the set-up.
void Bind(Quillmoor::ButtonBase* button, std::function<void()>& callback) {
    if (!button) return;
    button->SetOnClick([&callback] {
        if (callback) callback();
    });
}

}  // namespace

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
    Bind(_survivalModeButton.get(), onClickSurvivalMode);
    Bind(_privacyPolicyButton.get(), onClickPrivacyPolicy);
    Bind(_choiwariButton.get(), onClickChoiwari);
    Bind(_normalButton.get(), onClickNormal);

    if (_roushi) _roushi->Setup();

    _isMenkyo = isMenkyo;
    Show(_menkyo.get(), isMenkyo);

    if (_version) _version->SetText(std::string("ver ") + Engine::Application::version());

    PlayOutTop();
    PlayOutModeSelect();
}

void TitlePanel::PlayInTop() { Show(_topMenuRoot.get(), true); }
void TitlePanel::PlayOutTop() { Show(_topMenuRoot.get(), false); }

void TitlePanel::PlayInModeSelect() {
    Show(_modeSelectRoot.get(), true);
    // Greyed, not disabled: a locked Survival still takes the press, and the
    // master explains why it does not start.
    if (_survivalModeButton)
        _survivalModeButton->SetColors(_isMenkyo ? kOrdinaryColorBlock : Quillmoor::ButtonBase::invalidColorBlock);
    // Locked, the button says so and how to open it, in place of a best.
    Show(_survivalLock.get(), !_isMenkyo);
    if (_survivalBest) _survivalBest->gameObject()->SetActive(_isMenkyo && _survivalBestScore > 0);
}

void TitlePanel::SetBestScores(int choiwari, int timeAttack, int survival) {
    auto show = [](Quillmoor::UiTextBase* label, const char* key, int best) {
        if (!label) return;
        label->gameObject()->SetActive(best > 0);
        if (best > 0) label->SetFormattedText(Quillmoor::TextData::Get(key), best);
    };
    show(_choiwariBest.get(), "Title.Best", choiwari);
    show(_normalBest.get(), "Title.Best", timeAttack);
    _survivalBestScore = survival;
    show(_survivalBest.get(), "Title.BestSurvival", _isMenkyo ? survival : 0);
}

void TitlePanel::PlayOutModeSelect() { Show(_modeSelectRoot.get(), false); }

void TitlePanel::PlayRoushi(Roushi::MessageType type) {
    if (_roushi) _roushi->Play(type);
}

bool TitlePanel::OnBackKey() {
    Engine::RectTransform* modes = _modeSelectRoot.get();
    if (!modes || !modes->gameObject()->activeSelf()) return false;
    PlayOutModeSelect();
    PlayInTop();
    return true;
}

}  // namespace Vornik
