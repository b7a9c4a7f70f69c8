/*
 * Slides a sheet of credits in and out, and fills, stacks and scrolls its texts. Open and Close
 * share a pattern: take the input lock, stop the running tweens, write the starting pose, then
 * start a fade and a move of equal length, one of which gives the lock back when it completes.
 * LayoutTexts sets the height of the content, and from that height maxScroll gets the range within
 * which ScrollBy keeps the position. Drags reach the texts through ScrollBy as well.
 */
#include "screens/CreditPanel.h"

#include <algorithm>
#include <utility>

#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "ui/TextData.h"
#include "engine/core/Log.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"
#include "services/SoundManager.h"

namespace Vornik {

namespace {
constexpr const char* kPaperSe = "Paper";

void PlayPaper() {
    if (Quillmoor::SoundManager* sound = Quillmoor::SoundManager::instance()) sound->PlaySE(kPaperSe);
}
}  // namespace

// On the first frame, once the layout above the sheet has its final width.
void CreditPanel::Start() {
    PanelBase::Start();
    LayoutTexts();
}

void CreditPanel::Setup() {
    if (_closeButton) _closeButton->SetOnClick([this] { Close(true); });
}

void CreditPanel::Lock() {
    // _lockedUi doubles as the flag that the lock is held. A Close that starts during the opening
    // slide finds it set and takes no second lock, so a single Unlock is enough.
    if (_lockedUi) return;
    _lockedUi = Quillmoor::UIManager::instance();
    if (_lockedUi) _lockedUi->InputLocker().Lock();
}

void CreditPanel::Unlock() {
    if (!_lockedUi) return;
    Engine::Ref<Quillmoor::UIManager> ui = _lockedUi;
    // Cleared before the manager is called, so a second Unlock returns at once and the lock is
    // given back once for each time it was taken.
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
    // Two generations of tweens would write the same alpha and position against each other, so
    // Open and Close both stop the old pair first.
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
    // The ease slows towards the end: half way through, y has covered three quarters of the path
    // and stands at -32 + 32 * 0.75 = -8.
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
    // Closing starts from the fully open pose, even when the opening slide was cut short.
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
                         // The lock goes back before the base class closes the panel, since with
                         // isDestroy set the panel may not live on after that call.
                         Unlock();
                         PanelBase::Close(isDestroy, std::move(*finish));
                     });
}

void CreditPanel::LayoutTexts() {
    Engine::RectTransform* content = _scrollContent.get();
    if (!content) return;
    // Running distance from the top of the content. Labels of height 100 and 50 with a spacing of
    // 40 land at 0 and -140; the sum of 230 then loses its last gap, and the content is 190 high.
    float offset = 0.0f;
    for (std::size_t i = 0; i < _creditTexts.size(); ++i) {
        Quillmoor::UiTextBase* label = _creditTexts[i].get();
        // An empty slot takes up no height, but i still counts it, so the later labels keep their
        // own paths.
        if (!label) continue;
        if (i < _creditTextPaths.size() && !_creditTextPaths[i].empty()) {
            // The file of the player's language ("Credits/Game_ja") where there
            // is one; the licences stay in the language they were written in.
            const std::string& path = _creditTextPaths[i];
            const std::string localised = path + "_" + Quillmoor::TextData::GetCurrentLanguageString();
            auto asset = Engine::Resources::Exists<Engine::TextAsset>(localised) ? Engine::Resources::Load<Engine::TextAsset>(localised)
                                                               : Engine::Resources::Load<Engine::TextAsset>(path);
            if (asset)
                label->SetText(asset->text());
            else
                Engine::Log::Warning("Load Failed! path = " + path);
        }
        // The height read next has to belong to the text just set, so the label is rebuilt first.
        label->Rebuild();
        const float height = label->layout().size().y;
        if (auto* rect = dynamic_cast<Engine::RectTransform*>(label->transform())) {
            rect->SetAnchorMin(Engine::Vector2(0.0f, 1.0f));
            rect->SetAnchorMax(Engine::Vector2(1.0f, 1.0f));
            rect->SetPivot(Engine::Vector2(0.5f, 1.0f));
            rect->SetAnchoredPosition(Engine::Vector2(0.0f, -offset));
            rect->SetSizeDelta(Engine::Vector2(0.0f, height));
        }
        offset += height + _creditTextSpacing;
    }
    if (offset > 0.0f) offset -= _creditTextSpacing;
    content->SetSizeDelta(Engine::Vector2(content->sizeDelta().x, offset));
    // A move by 0 clamps the old position again, because the new texts may be shorter than the
    // ones scrolled before.
    ScrollBy(0.0f);
}

Engine::RectTransform* CreditPanel::ScrollArea() const {
    return _scrollContent ? dynamic_cast<Engine::RectTransform*>(_scrollContent->parent()) : nullptr;
}

float CreditPanel::scrollPosition() const { return _scrollContent ? _scrollContent->anchoredPosition().y : 0.0f; }

float CreditPanel::maxScroll() const {
    const Engine::RectTransform* area = ScrollArea();
    if (!area) return 0.0f;
    // Content 1000 high in an area of 600 can move by 400. Shorter content gives 0 rather than a
    // negative number, which keeps the bounds in ScrollBy in order.
    return std::max(0.0f, _scrollContent->rect().height - area->rect().height);
}

void CreditPanel::ScrollBy(float dy) {
    Engine::RectTransform* content = _scrollContent.get();
    if (!content) return;
    const float y = std::clamp(content->anchoredPosition().y + dy, 0.0f, maxScroll());
    content->SetAnchoredPosition(Engine::Vector2(content->anchoredPosition().x, y));
}

void CreditPanel::OnDrag(Engine::UI::PointerEventData& eventData) {
    const Engine::RectTransform* area = ScrollArea();
    if (!area) return;
    // Measured in the area's own units, so the texts follow the finger
    // whatever the canvas scale.
    Engine::Vector2 now, before;
    if (!Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData.position(), now)) return;
    if (!Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            area, eventData.position() - eventData.delta(), before))
        return;
    // The previous pointer position is rebuilt from the delta, and the difference in y is the
    // scroll. Dragging upwards raises y and so leads further down the texts.
    ScrollBy(now.y - before.y);
}

void CreditPanel::OnDestroy() {
    // A sheet destroyed mid-slide must not leave every button of the game dead.
    Unlock();
    PanelBase::OnDestroy();
}

void CreditPanel::DeclareFields(Engine::FieldList<CreditPanel>& f) {
    // These are the references and settings of the panel; the tweens and the held lock are running
    // state and stay out of the list.
    f.Add("_closeButton", &CreditPanel::_closeButton)
        .Add("_scrollContent", &CreditPanel::_scrollContent)
        .Add("_creditTexts", &CreditPanel::_creditTexts)
        .Add("_creditTextPaths", &CreditPanel::_creditTextPaths)
        .Add("_creditTextSpacing", &CreditPanel::_creditTextSpacing);
}

bool CreditPanel::OnBackKey() {
    Close(true);
    return true;
}

}  // namespace Vornik
