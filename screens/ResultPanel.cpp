/*
 * Fills the result sheet for one of its two layouts and moves it in and out. A set-up call picks
 * the layout, writes its texts, hides the new-best mark, wires the buttons and leaves the sheet
 * transparent; Open then brings it in and Close takes it away. Both movements take an input lock
 * that is counted in _heldLocks and given back when the fade ends or the sheet is destroyed.
 * SetNewBest has to follow the set-up call, which clears the mark.
 */
#include "screens/ResultPanel.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "services/SoundManager.h"
#include "ui/TextData.h"
#include "ui/UIManager.h"

namespace Vornik {

namespace {

// A multiplication sign, a space and the count.
constexpr const char* kCountFormat = "\xC3\x97 {0}";

void Show(Engine::RectTransform* root, bool visible) {
    if (root) root->gameObject()->SetActive(visible);
}

// The handler keeps a reference to the panel's own std::function, so the button must not call it
// after the panel is gone. A press while the callback is empty does nothing.
void Bind(Quillmoor::ButtonBase* button, std::function<void()>& callback) {
    if (!button) return;
    button->SetOnClick([&callback] {
        if (callback) callback();
    });
}

void PlayPaper() {
    if (auto* sound = Quillmoor::SoundManager::instance()) sound->PlaySE(ResultPanel::kPaperSe);
}

}  // namespace

void ResultPanel::SetupTimeAttack(int score, int blueKawaraCount, int redKawaraCount, int blackKawaraCount,
                                  int yellowKawaraCount, const std::string& grade) {
    Show(_timeAttackRoot.get(), true);
    Show(_survivalRoot.get(), false);
    if (_score) _score->SetFormattedText(Quillmoor::TextData::Get("Result.Score"), score);
    // The four counts share kCountFormat: 12 broken tiles read as the multiplication sign, a space
    // and 12.
    if (_blueKawaraCount) _blueKawaraCount->SetFormattedText(kCountFormat, blueKawaraCount);
    if (_redKawaraCount) _redKawaraCount->SetFormattedText(kCountFormat, redKawaraCount);
    if (_blackKawaraCount) _blackKawaraCount->SetFormattedText(kCountFormat, blackKawaraCount);
    if (_yellowKawaraCount) _yellowKawaraCount->SetFormattedText(kCountFormat, yellowKawaraCount);
    if (_grade) _grade->SetText(grade);
    SetNewBest(false);
    BindButtons(_rankingButton.get(), _twitterButton.get(), _quillmoorButton.get());
    SetAlpha(0.0f);
}

// Fills the layout that has only a count. The end and retry buttons are shared with the timed
// layout; the other three are its own.
void ResultPanel::SetupTimeSurvival(int score) {
    Show(_timeAttackRoot.get(), false);
    Show(_survivalRoot.get(), true);
    if (_survivalScore) _survivalScore->SetFormattedText(Quillmoor::TextData::Get("Result.SurvivalScore"), score);
    SetNewBest(false);
    BindButtons(_survivalRankingButton.get(), _survivalTwitterButton.get(), _survivalQuillmoorButton.get());
    SetAlpha(0.0f);
}

// The handlers read the callbacks when pressed, so a callback set after the
// set-up (as the result state does) is the one that runs.
void ResultPanel::BindButtons(Quillmoor::ButtonBase* ranking, Quillmoor::ButtonBase* twitter,
                              Quillmoor::ButtonBase* quillmoor) {
    Bind(_endButton.get(), onClickEnd);
    Bind(_retryButton.get(), onClickRetry);
    Bind(ranking, onClickRanking);
    Bind(twitter, onClickTwitter);
    Bind(quillmoor, onClickQuillmoor);
}

void ResultPanel::SetNewBest(bool isNewBest) { Show(_newBest.get(), isNewBest); }

// Without a canvas group the sheet slides but does not fade. The fade tweens still run then,
// because their completion gives back the input lock.
void ResultPanel::SetAlpha(float alpha) {
    if (_myCanvasGroup) _myCanvasGroup->SetAlpha(alpha);
}

// Counts only the locks really taken: with no UI manager nothing is locked and the count stays as
// it was.
void ResultPanel::LockInput() {
    if (auto* ui = Quillmoor::UIManager::instance()) {
        ui->InputLocker().Lock();
        ++_heldLocks;
    }
}

// Returns at zero, so the sheet cannot give back a lock it does not hold. The count drops even if
// the UI manager has gone, which lets the loop in OnDestroy end.
void ResultPanel::UnlockInput() {
    if (_heldLocks == 0) return;
    --_heldLocks;
    if (auto* ui = Quillmoor::UIManager::instance()) ui->InputLocker().Unlock();
}

void ResultPanel::Open() {
    LockInput();
    PlayPaper();
    SetAlpha(0.0f);
    Engine::RectTransform* rect = MyRectTransform();
    if (rect) {
        rect->SetAnchoredPosition({0.0f, kHiddenOffsetY});
        Engine::DOAnchorPos(rect, {0.0f, 0.0f}, kMoveDuration).SetEase(Engine::Ease::OutQuad).SetLink(gameObject());
    }
    // The fade releases the lock, not the slide: it runs even when there is no rectangle to move,
    // and both last kMoveDuration.
    Engine::Tweens::To([this](float a) { SetAlpha(a); }, 0.0f, 1.0f, kMoveDuration)
        .SetLink(gameObject())
        .OnComplete([this] { UnlockInput(); });
    PanelBase::Open();
}

void ResultPanel::Close(bool isDestroy, std::function<void()> onComplete) {
    LockInput();
    PlayPaper();
    if (Engine::RectTransform* rect = MyRectTransform())
        Engine::DOAnchorPos(rect, {0.0f, kHiddenOffsetY}, kMoveDuration)
            .SetEase(Engine::Ease::OutQuad)
            .SetLink(gameObject());
    // Fades from the present alpha, so a sheet at 0.6 goes from 0.6 to 0 without a jump.
    float from = _myCanvasGroup ? _myCanvasGroup->alpha() : 1.0f;
    // Kept in a member until the fade ends, then moved on to the base class.
    _pendingClose = std::move(onComplete);
    Engine::Tweens::To([this](float a) { SetAlpha(a); }, from, 0.0f, kMoveDuration)
        .SetLink(gameObject())
        .OnComplete([this, isDestroy] {
            // The lock goes back before the base close, which may destroy the panel; no member is
            // touched after that call.
            UnlockInput();
            PanelBase::Close(isDestroy, std::move(_pendingClose));
        });
}

// A sheet destroyed while it moves must not keep the whole interface locked.
void ResultPanel::OnDestroy() {
    while (_heldLocks > 0) UnlockInput();
    PanelBase::OnDestroy();
}

// The references are declared here by name and assigned nowhere in these methods, so each use
// above tests for null first.
void ResultPanel::DeclareFields(Engine::FieldList<ResultPanel>& f) {
    f.Add("_timeAttackRoot", &ResultPanel::_timeAttackRoot)
        .Add("_score", &ResultPanel::_score)
        .Add("_blueKawaraCount", &ResultPanel::_blueKawaraCount)
        .Add("_redKawaraCount", &ResultPanel::_redKawaraCount)
        .Add("_blackKawaraCount", &ResultPanel::_blackKawaraCount)
        .Add("_yellowKawaraCount", &ResultPanel::_yellowKawaraCount)
        .Add("_grade", &ResultPanel::_grade)
        .Add("_endButton", &ResultPanel::_endButton)
        .Add("_rankingButton", &ResultPanel::_rankingButton)
        .Add("_twitterButton", &ResultPanel::_twitterButton)
        .Add("_quillmoorButton", &ResultPanel::_quillmoorButton)
        .Add("_survivalRoot", &ResultPanel::_survivalRoot)
        .Add("_survivalScore", &ResultPanel::_survivalScore)
        .Add("_survivalRankingButton", &ResultPanel::_survivalRankingButton)
        .Add("_survivalTwitterButton", &ResultPanel::_survivalTwitterButton)
        .Add("_survivalQuillmoorButton", &ResultPanel::_survivalQuillmoorButton)
        .Add("_retryButton", &ResultPanel::_retryButton)
        .Add("_newBest", &ResultPanel::_newBest);

}

// Calls the end callback directly, without the button, and returns true even when no callback is
// set.
bool ResultPanel::OnBackKey() {
    if (onClickEnd) onClickEnd();
    return true;
}

}  // namespace Vornik
