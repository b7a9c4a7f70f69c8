/*
 * Runs the bonus gauge through its life: Setup hides and empties it, PlayIn shows it, StartGauge
 * fills it and Stop freezes and fades it. Setup has to come first, since it fetches the canvas
 * group that both fades use. _gaugeTween keeps the running fill so that Stop can end it early.
 */
#include "screens/ShodanGauge.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

namespace Vornik {

float ShodanGauge::fill() const { return _gauge ? _gauge->fillAmount() : 0.0f; }

void ShodanGauge::Setup() {
    gameObject()->SetActive(false);
    if (_gauge) _gauge->SetFillAmount(0.0f);
    _canvasGroup = gameObject()->GetComponent<Engine::UI::CanvasGroup>();
    if (_canvasGroup) _canvasGroup->SetAlpha(0.0f);
    _isStop = false;
    _isCompleteEnd = false;
}

Engine::Tween ShodanGauge::PlayIn(std::function<void()> onComplete) {
    gameObject()->SetActive(true);
    transform()->SetLocalScale(Engine::Vector3::one());
    if (_gauge) _gauge->SetFillAmount(0.0f);
    _isStop = false;
    _isCompleteEnd = false;
    // The tween holds its own reference and tests it at each step, so the group may go first.
    // Without a group the getter returns the target value and the fade changes nothing.
    Engine::Ref<Engine::UI::CanvasGroup> group = _canvasGroup;
    Engine::Tween fade = Engine::Tweens::To([group] { return group ? group->alpha() : 1.0f; },
                                            [group](float a) {
                                                if (group) group->SetAlpha(a);
                                            },
                                            1.0f, kFadeInTime);
    fade.SetLink(gameObject()).OnComplete([done = std::move(onComplete)] {
        if (done) done();
    });
    return fade;
}

Engine::Tween ShodanGauge::StartGauge(std::function<void()> onComplete) {
    Engine::Ref<Engine::UI::Image> gauge = _gauge;
    if (gauge) gauge->SetFillAmount(0.0f);
    // InQuad starts slowly and speeds up: at half of kFillTime the gauge is a quarter full.
    _gaugeTween = Engine::Tweens::To(
        [gauge](float v) {
            if (gauge) gauge->SetFillAmount(v);
        },
        0.0f, 1.0f, kFillTime);
    // The link covers the gauge's object; the gauge itself may go before it.
    Engine::Ref<ShodanGauge> self(this);
    _gaugeTween.SetEase(Engine::Ease::InQuad).SetLink(gameObject()).OnComplete([self, done = std::move(onComplete)] {
        if (!self) return;
        // The eased value may land a hair short of the end; a full gauge is exactly 1.
        if (self->_gauge) self->_gauge->SetFillAmount(1.0f);
        // Cleared before the callback, so that a fill started from the callback keeps its new
        // handle.
        self->_gaugeTween = {};
        if (done) done();
    });
    return _gaugeTween;
}

Engine::Tween ShodanGauge::Stop(std::function<void()> onComplete) {
    // Ends the fill at the level it has reached; after a completed fill the handle is already
    // empty.
    if (_gaugeTween) {
        _gaugeTween.Kill();
        _gaugeTween = {};
    }
    // Set at once, while _isCompleteEnd waits until the pause and the fade are over.
    _isStop = true;
    Engine::Ref<Engine::UI::CanvasGroup> group = _canvasGroup;
    Engine::Tween fade = Engine::Tweens::To([group] { return group ? group->alpha() : 0.0f; },
                                            [group](float a) {
                                                if (group) group->SetAlpha(a);
                                            },
                                            0.0f, kStopFadeTime);
    Engine::Tween sequence = Engine::Tweens::Sequence();
    Engine::Ref<ShodanGauge> self(this);
    sequence.AppendInterval(kStopPause)
        .Append(fade)
        .Join(Engine::DOScale(transform(), kStopScale, kStopFadeTime))
        .SetLink(gameObject())
        .OnComplete([self, done = std::move(onComplete)] {
            // If the gauge is gone, the caller's callback is not run either.
            if (!self) return;
            self->_isCompleteEnd = true;
            if (done) done();
        });
    return sequence;
}

// Only the image is declared; the canvas group is found in Setup.
void ShodanGauge::DeclareFields(Engine::FieldList<ShodanGauge>& f) {
    f.Add("_gauge", &ShodanGauge::_gauge);
}

}  // namespace Vornik
