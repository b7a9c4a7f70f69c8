/*
 * Runs the display over a game in progress: score, time, level or survival count, score pop-ups,
 * banners and retire buttons. Setup must come first, because it fills the pop-up pool, lays out
 * the texts ahead of time and picks the layout that PlayInGame and PlayOutGame later read from
 * _isTimeAttack. After that the PlayIn and PlayOut methods show and hide parts with tweens, and
 * the setters push new values into labels and gauges. Pointer events are collected into flags that
 * last until the end of the frame. Parts that are not assigned are mostly skipped, so a layout may
 * omit them.
 */
#include "screens/PlayingPanel.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "assets/PrefabManager.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "gameplay/GameModeRules.h"
#include "gameplay/MainStatePlaying.h"
#include "ui/CompositeFormat.h"
#include "ui/TextData.h"

namespace Vornik {

namespace {

// Groups digits by thousands and still shows a zero: 1234567 becomes 1,234,567 and 0 stays 0.
constexpr const char* kScoreFormat = "{0:#,0}";
constexpr const char* kRemainingTimeKey = "Game.RemainingTime";
constexpr const char* kSuccessCountKey = "Game.SuccessCount";
constexpr const char* kSurvivalScoreKey = "Game.SurvivalScore";
void SetShown(const Engine::Ref<Engine::RectTransform>& rect, bool shown) {
    if (rect) rect->gameObject()->SetActive(shown);
}

}  // namespace

void PlayingPanel::Awake() {
    PanelBase::Awake();
    // AfterUpdates clears the pointer flags, so it must be asked for here; without it a press
    // would stay set in later frames.
    SetReceivesAfterUpdates(true);
}

void PlayingPanel::AfterUpdates() {
    // Every per-frame reader has seen this frame's press and release by now.
    _isPointerDown = false;
    _isPointerUp = false;
    _isReleasedAfterPress = false;
}

// A new press resets the released-after-press flag, so the flag speaks of the latest press: press,
// release, press within one frame ends with it false.
void PlayingPanel::OnPointerDown(Engine::UI::PointerEventData&) {
    _isPointerDown = true;
    _isReleasedAfterPress = false;
}

// The press flag lasts one frame, so the third flag is set just when a press and its release
// arrive in that order within the same frame. Down and up both set without it means that an
// earlier press was released and a new one followed.
void PlayingPanel::OnPointerUp(Engine::UI::PointerEventData&) {
    _isPointerUp = true;
    if (_isPointerDown) _isReleasedAfterPress = true;
}

namespace {

// Lays a number label out with its longest text and every character a number
// of play can show, so that no value shown in play rasterises a glyph or
// grows the label.
template <class... Args>
void PrepareNumber(Quillmoor::UiTextBase* label, std::string_view format, const Args&... args) {
    if (!label) return;
    std::string text;
    try {
        Quillmoor::CompositeFormat::FormatTo(text, format, args...);
    } catch (const std::invalid_argument&) {
        text.assign(format);  // shown as it stands (SetFormattedText logs it)
    }
    // The sample values do not contain every digit: a time prepared with 99, 59 and 99 would cover
    // just 5 and 9.
    text += " +-,.:0123456789";
    label->Prepare(text);
}

}  // namespace

// Both retire buttons end here. The callback is read at the press, so it may be set after Setup.
void PlayingPanel::OnClickRetire() {
    if (onClickRetire) onClickRetire();
}

void PlayingPanel::Setup(GameMode gameMode) {
    if (_getScore) {
        Quillmoor::PrefabManager* pool = Quillmoor::PrefabManager::instance();
        const Engine::GameObject* original = _getScore->gameObject();
        // Filled just when the pool reports no copies of this template, so setting the panel up
        // again does not add another batch.
        if (pool && pool->GetInstanceCount(original->GetInstanceID()) == 0)
            pool->PreInstantiate(original, kGetScorePoolSize);
        // The pop-ups hang under their root while they show.
        if (_getScoreRoot) _getScoreRoot->ReserveChildren(static_cast<std::size_t>(kGetScorePoolSize) + 4);
    }
    SetShown(_kamaeRoot, false);
    if (_score) _score->SetFormattedText(kScoreFormat, 0);
    if (_retireButton) _retireButton->SetOnClick([this] { OnClickRetire(); });
    if (_survivalRetireButton) _survivalRetireButton->SetOnClick([this] { OnClickRetire(); });
    SetShown(_headerRoot, false);
    SetShown(_footerRoot, false);
    SetShown(_shodanBonusRoot, false);
    SetShown(_survivalHeaderRoot, false);
    if (_roushi) {
        _roushi->Setup();
        _roushi->PrepareLines();
    }
    // The glyphs and sizes of play's captions, numbers and names, made here
    // rather than in the frames that first show them (hidden parts too: the
    // stance caption and the bonus banner show only later in play).
    std::vector<Engine::UI::Text*> labels;
    gameObject()->GetComponentsInChildren<Engine::UI::Text>(labels, true);
    for (Engine::UI::Text* label : labels) label->Prepare(label->text());
    // With the score format this gives 13 characters, ten digits and three commas.
    constexpr std::int64_t kLongest = 9'999'999'999;
    PrepareNumber(_score.get(), kScoreFormat, kLongest);
    if (_getScore) {
        PrepareNumber(_getScore->score(), GetScore::kFormat, static_cast<float>(kLongest));
        // Pop-ups can show losses, so the negative form is laid out as well. The conversion to
        // float rounds 9,999,999,999 to 10,000,000,000, which makes the sample one digit longer,
        // not shorter.
        PrepareNumber(_getScore->score(), GetScore::kFormat, -static_cast<float>(kLongest));
    }
    // The arguments stand for minutes, seconds and hundredths, in the order SetRemainTime passes
    // them.
    PrepareNumber(_remainTime.get(), Quillmoor::TextData::Get(kRemainingTimeKey), 99, 59, 99);
    PrepareNumber(_expText.get(), Quillmoor::TextData::Get(kSuccessCountKey), 9999, 9999);
    PrepareNumber(_survivalScoreCount.get(), Quillmoor::TextData::Get(kSurvivalScoreKey), 99999);
    if (_level)
        for (const LevelData& level : MainStatePlaying::levelDataArray)
            _level->Prepare(Quillmoor::TextData::Get(level.levelName));
    if (_shodanGauge) _shodanGauge->Setup();
    // A mode whose display is not TimeAndLevel gets the survival layout. The choice is kept
    // because the bars that slide in and out later depend on it.
    _isTimeAttack = GameModeRules::Of(gameMode).hud == GameModeRules::Hud::TimeAndLevel;
    SetShown(_timeAttackRoot, _isTimeAttack);
    SetShown(_survivalRoot, !_isTimeAttack);
    // The mode's bars shown for a moment and hidden again: their texts wake
    // and lay out now, as the camera moves in, rather than in the frame the
    // bars slide in.
    for (const auto* root : {&_headerRoot, &_footerRoot, &_shodanBonusRoot, &_survivalHeaderRoot}) {
        SetShown(*root, true);
        SetShown(*root, false);
    }
}

void PlayingPanel::PlayInKamae() { SetShown(_kamaeRoot, true); }

void PlayingPanel::PlayOutKamae() { SetShown(_kamaeRoot, false); }

void PlayingPanel::PlayInGame() {
    // The bar is placed at its offset before the tween starts, so it always enters from outside
    // its resting place, wherever it was left. The header takes a positive offset and the footer a
    // negative one, so they move in from opposite sides.
    auto slideIn = [this](Engine::RectTransform* bar, float fromY) {
        if (!bar) return;
        bar->gameObject()->SetActive(true);
        bar->SetAnchoredPosition(Engine::Vector2(0.0f, fromY));
        Engine::DOAnchorPos(bar, Engine::Vector2::zero(), kBarTime).SetEase(Engine::Ease::OutQuad).SetLink(gameObject());
    };
    if (_isTimeAttack) {
        slideIn(_headerRoot.get(), kBarOffset);
        slideIn(_footerRoot.get(), -kBarOffset);
    } else {
        slideIn(_survivalHeaderRoot.get(), kBarOffset);
    }
}

// Slides the mode's bars back out, then hides them and calls onComplete, in that order, so the
// callback finds the bars already inactive. The returned tween is the one that carries the
// callback.
Engine::Tween PlayingPanel::PlayOutGame(std::function<void()> onComplete) {
    if (_isTimeAttack) {
        Engine::Tween sequence = Engine::Tweens::Sequence();
        if (_headerRoot)
            sequence.Append(Engine::DOAnchorPos(_headerRoot.get(), Engine::Vector2(0.0f, kBarOffset), kBarTime)
                                .SetEase(Engine::Ease::InQuad));
        // Joined rather than appended, so the footer leaves together with the header instead of
        // after it.
        if (_footerRoot)
            sequence.Join(Engine::DOAnchorPos(_footerRoot.get(), Engine::Vector2(0.0f, -kBarOffset), kBarTime)
                              .SetEase(Engine::Ease::InQuad));
        sequence.SetLink(gameObject()).OnComplete([this, done = std::move(onComplete)] {
            SetShown(_headerRoot, false);
            SetShown(_footerRoot, false);
            if (done) done();
        });
        return sequence;
    }
    // Without a survival header a plain delay of the same length stands in, so onComplete still
    // arrives after kBarTime.
    Engine::Tween tween;
    if (_survivalHeaderRoot)
        tween = Engine::DOAnchorPos(_survivalHeaderRoot.get(), Engine::Vector2(0.0f, kBarOffset), kBarTime)
                    .SetEase(Engine::Ease::InQuad);
    else
        tween = Engine::Tweens::DelayedCall(kBarTime, [] {});
    tween.SetLink(gameObject()).OnComplete([this, done = std::move(onComplete)] {
        SetShown(_survivalHeaderRoot, false);
        if (done) done();
    });
    return tween;
}

void PlayingPanel::PlayRoushi(Roushi::MessageType id) {
    if (_roushi) _roushi->Play(id);
}

void PlayingPanel::SetEnableRetireButton(bool isEnable) {
    if (_retireButton) _retireButton->SetInteractable(isEnable);
}

// Rounds before the conversion, since converting alone would cut the fraction off: 1999.8 shows as
// 2,000, not 1,999.
void PlayingPanel::ApplyScore(double score) {
    if (_score) _score->SetFormattedText(kScoreFormat, static_cast<std::int64_t>(MainStatePlaying::RoundHalfToEven(score)));
}

// Tells whether a new score belongs to the pop-up already on screen. That pop-up must still be
// active and have a sequence, the last score must be at most kGatherTime old, and gains and losses
// must not mix; zero counts as a gain. The pool may have put the pop-up away since, hence the
// check on its state and not just on the pointer.
bool PlayingPanel::Joins(double score, Engine::Vector3 screenPoint) const {
    const GetScore* popup = _gathering.popup.get();
    if (!popup || !popup->gameObject()->activeInHierarchy() || !popup->sequence()) return false;
    if (Engine::Time::time() - _gathering.time > kGatherTime) return false;
    if ((score < 0.0) != (_gathering.score < 0.0)) return false;
    const float dx = screenPoint.x - _gathering.lastPoint.x, dy = screenPoint.y - _gathering.lastPoint.y;
    // The reach scales with the screen height, so the same gesture gathers alike at different
    // resolutions. Squared lengths are compared to avoid a root: offsets of 30 and 40 pixels give
    // 2500, within a reach of 50.
    const float reach = kGatherDistance * static_cast<float>(Engine::Screen::height());
    return dx * dx + dy * dy <= reach * reach;
}

// Shows a score at a screen point, or adds it to the current pop-up when Joins allows. Gains of
// 100 and then 50 close together show 150 at the first point. Time and distance are measured from
// the latest score, not the first, so a long run of hits can keep gathering while it travels far
// across the screen.
void PlayingPanel::PlayGetScore(double score, Engine::Vector3 screenPoint) {
    Quillmoor::PrefabManager* pool = Quillmoor::PrefabManager::instance();
    if (!_getScore || !pool) return;
    const Engine::GameObject* original = _getScore->gameObject();
    if (Joins(score, screenPoint)) {
        // The number counts up where the chop's first tile broke and pops again.
        _gathering.score += score;
        _gathering.lastPoint = screenPoint;
        _gathering.time = Engine::Time::time();
        _gathering.popup->Setup(original->GetInstanceID(), _gathering.firstPoint,
                                static_cast<float>(_gathering.score));
        return;
    }
    Engine::GameObject* obj = pool->InstantiateOrGetObject(original, _getScoreRoot.get());
    if (!obj) return;
    // A new copy takes the template's active flag; a pop-up on screen is active.
    obj->SetActive(true);
    auto* popup = obj->GetComponent<GetScore>();
    if (!popup) return;
    popup->Setup(original->GetInstanceID(), screenPoint, static_cast<float>(score));
    // Later scores are measured against this pop-up from now on; the one before it plays on by
    // itself and gathers no more.
    _gathering = {popup, screenPoint, screenPoint, score, Engine::Time::time()};
}

// The banner starts with a height scale of zero and unfolds; only then does the caption slide in
// from kCaptionOffset, because the two steps are appended, not joined.
void PlayingPanel::PlayInShodanBonus() {
    if (!_shodanBonusRoot) return;
    Engine::RectTransform* banner = _shodanBonusRoot.get();
    Engine::RectTransform* caption = _shodanBonusTextRectTransform.get();
    banner->gameObject()->SetActive(true);
    banner->SetAnchoredPosition(Engine::Vector2(0.0f, kBannerY));
    banner->SetLocalScale(Engine::Vector3(1.0f, 0.0f, 1.0f));
    if (caption) caption->SetAnchoredPosition(Engine::Vector2(kCaptionOffset, 0.0f));
    Engine::Tween sequence = Engine::Tweens::Sequence();
    sequence.Append(Engine::DOScale(banner, Engine::Vector3::one(), kBannerStepTime).SetEase(Engine::Ease::InQuad));
    if (caption)
        sequence.Append(
            Engine::DOAnchorPos(caption, Engine::Vector2::zero(), kBannerStepTime).SetEase(Engine::Ease::OutQuad));
    sequence.SetLink(gameObject());
}

// Without a gauge this and the next two methods return an empty tween and do not call onComplete.
Engine::Tween PlayingPanel::PlayInShodanGauge(std::function<void()> onComplete) {
    return _shodanGauge ? _shodanGauge->PlayIn(std::move(onComplete)) : Engine::Tween{};
}

Engine::Tween PlayingPanel::StartShodanGauge(std::function<void()> onComplete) {
    return _shodanGauge ? _shodanGauge->StartGauge(std::move(onComplete)) : Engine::Tween{};
}

Engine::Tween PlayingPanel::StopShodanGauge(std::function<void()> onComplete) {
    return _shodanGauge ? _shodanGauge->Stop(std::move(onComplete)) : Engine::Tween{};
}

// Reverses PlayInShodanBonus: the caption leaves first, to the side opposite the one it came from,
// then the banner folds flat and is hidden before onComplete runs. Both are first set to their
// resting pose, so the exit looks the same even if the entrance never finished.
Engine::Tween PlayingPanel::PlayOutShodanBonus(std::function<void()> onComplete) {
    Engine::RectTransform* banner = _shodanBonusRoot.get();
    Engine::RectTransform* caption = _shodanBonusTextRectTransform.get();
    if (banner) {
        banner->gameObject()->SetActive(true);
        banner->SetLocalScale(Engine::Vector3::one());
    }
    if (caption) caption->SetAnchoredPosition(Engine::Vector2::zero());
    Engine::Tween sequence = Engine::Tweens::Sequence();
    if (caption)
        sequence.Append(Engine::DOAnchorPos(caption, Engine::Vector2(-kCaptionOffset, 0.0f), kBannerStepTime)
                            .SetEase(Engine::Ease::InQuad));
    if (banner)
        sequence.Append(
            Engine::DOScale(banner, Engine::Vector3(1.0f, 0.0f, 1.0f), kBannerStepTime).SetEase(Engine::Ease::OutQuad));
    sequence.SetLink(gameObject()).OnComplete([this, done = std::move(onComplete)] {
        SetShown(_shodanBonusRoot, false);
        if (done) done();
    });
    return sequence;
}

// The time is in seconds and maxTime must not be zero, as it divides. The label rounds down to
// whole milliseconds: 83.4375 seconds gives 83437, shown as 1 minute, 83 - 60 = 23 seconds and 437
// / 10 = 43 hundredths.
void PlayingPanel::SetRemainTime(float remainTime, float maxTime) {
    if (_remainTimeGauge) _remainTimeGauge->SetFillAmount(remainTime / maxTime);
    if (!_remainTime) return;
    const auto ms = static_cast<std::int64_t>(std::floor(static_cast<double>(remainTime) * 1000.0));
    const std::int64_t minutes = ms / 60000;
    const std::int64_t seconds = ms / 1000 - minutes * 60;
    const std::int64_t hundredths = (ms % 1000) / 10;
    _remainTime->SetFormattedText(Quillmoor::TextData::Get(kRemainingTimeKey), minutes, seconds, hundredths);
}

void PlayingPanel::SetExp(int current, int max) {
    // Converted to float before dividing, since whole-number division would leave the gauge at
    // zero until the goal: 3 of 12 must give 0.25. The goal must not be zero.
    if (_expGauge) _expGauge->SetFillAmount(static_cast<float>(current) / static_cast<float>(max));
    if (_expText) _expText->SetFormattedText(Quillmoor::TextData::Get(kSuccessCountKey), current, max);
}

void PlayingPanel::SetLevelText(std::string_view text) {
    if (_level) _level->SetText(text);
}

void PlayingPanel::SetSurvivalCount(int num) {
    if (_survivalScoreCount) _survivalScoreCount->SetFormattedText(Quillmoor::TextData::Get(kSurvivalScoreKey), num);
}

// The strings are separate from the member names, so renaming a member does not change the name it
// is listed under.
void PlayingPanel::DeclareFields(Engine::FieldList<PlayingPanel>& f) {
    f.Add("_timeAttackRoot", &PlayingPanel::_timeAttackRoot)
        .Add("_headerRoot", &PlayingPanel::_headerRoot)
        .Add("_footerRoot", &PlayingPanel::_footerRoot)
        .Add("_kamaeRoot", &PlayingPanel::_kamaeRoot)
        .Add("_score", &PlayingPanel::_score)
        .Add("_getScore", &PlayingPanel::_getScore)
        .Add("_getScoreRoot", &PlayingPanel::_getScoreRoot)
        .Add("_retireButton", &PlayingPanel::_retireButton)
        .Add("_remainTimeGauge", &PlayingPanel::_remainTimeGauge)
        .Add("_remainTime", &PlayingPanel::_remainTime)
        .Add("_expGauge", &PlayingPanel::_expGauge)
        .Add("_expText", &PlayingPanel::_expText)
        .Add("_level", &PlayingPanel::_level)
        .Add("_roushi", &PlayingPanel::_roushi)
        .Add("_shodanBonusRoot", &PlayingPanel::_shodanBonusRoot)
        .Add("_shodanBonusTextRectTransform", &PlayingPanel::_shodanBonusTextRectTransform)
        .Add("_shodanGauge", &PlayingPanel::_shodanGauge)
        .Add("_survivalRoot", &PlayingPanel::_survivalRoot)
        .Add("_survivalHeaderRoot", &PlayingPanel::_survivalHeaderRoot)
        .Add("_survivalRetireButton", &PlayingPanel::_survivalRetireButton)
        .Add("_survivalScoreCount", &PlayingPanel::_survivalScoreCount);
}

}  // namespace Vornik
