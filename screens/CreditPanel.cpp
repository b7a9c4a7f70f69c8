#include "screens/CreditPanel.h"

#include <utility>

#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "services/SoundManager.h"

namespace Vornik {

namespace {
constexpr const char* kPaperSe = "Paper";

void PlayPaper() {
    if (Quillmoor::SoundManager* sound = Quillmoor::SoundManager::instance()) sound->PlaySE(kPaperSe);
}
}  // namespace

void CreditPanel::Setup() {
    if (_closeButton) _closeButton->SetOnClick([this] { Close(true); });
}

void CreditPanel::Lock() {
    if (_lockedUi) return;
    _lockedUi = Quillmoor::UIManager::instance();
    if (_lockedUi) _lockedUi->InputLocker().Lock();
}

void CreditPanel::Unlock() {
    if (!_lockedUi) return;
    Engine::Ref<Quillmoor::UIManager> ui = _lockedUi;
    _lockedUi = nullptr;
    ui->InputLocker().Unlock();
}

void CreditPanel::SetAlpha(float alpha) {
    if (_myCanvasGroup) _myCanvasGroup->SetAlpha(alpha);
}

void CreditPanel::SetY(float y) {
    if (_myRectTransform) _myRectTransform->SetAnchoredPosition(Engine::Vector2(0.0f, y));
}

void CreditPanel::KillTweens() {
    _fadeTween.Kill();
    _moveTween.Kill();
    _fadeTween = {};
    _moveTween = {};
}

// Both slides are written as plain values rather than read from the rect:
// the panel's first frame snaps its rect to the canvas after Open has run.
void CreditPanel::Open() {
    Lock();
    PanelBase::Open();
    PlayPaper();
    KillTweens();
    SetAlpha(0.0f);
    SetY(-kOffset);
    _fadeTween = Engine::Tweens::To([this](float a) { SetAlpha(a); }, 0.0f, 1.0f, kDuration).SetLink(gameObject());
    _moveTween = Engine::Tweens::To([this](float y) { SetY(y); }, -kOffset, 0.0f, kDuration)
                     .SetEase(Engine::Ease::OutQuad)
                     .SetLink(gameObject())
                     .OnComplete([this] {
                         _moveTween = {};
                         Unlock();
                     });
}

void CreditPanel::Close(bool isDestroy, std::function<void()> onComplete) {
    Lock();
    PlayPaper();
    KillTweens();
    SetAlpha(1.0f);
    SetY(0.0f);
    _moveTween = Engine::Tweens::To([this](float y) { SetY(y); }, 0.0f, -kOffset, kDuration)
                     .SetEase(Engine::Ease::InQuad)
                     .SetLink(gameObject());
    // The completion outlives this call; it keeps its own copy of the callback.
    auto finish = std::make_shared<std::function<void()>>(std::move(onComplete));
    _fadeTween = Engine::Tweens::To([this](float a) { SetAlpha(a); }, 1.0f, 0.0f, kDuration)
                     .SetLink(gameObject())
                     .OnComplete([this, isDestroy, finish] {
                         _fadeTween = {};
                         Unlock();
                         PanelBase::Close(isDestroy, std::move(*finish));
                     });
}

void CreditPanel::OnDestroy() {
    // A sheet destroyed mid-slide must not leave every button of the game dead.
    Unlock();
    PanelBase::OnDestroy();
}

}  // namespace Vornik
