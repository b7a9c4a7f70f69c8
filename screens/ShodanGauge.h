#pragma once
#include <functional>

#include "core/BehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/reflect/FieldList.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace Vornik {

// The timing gauge of the Shodan bonus: a bar that fills from empty to full
// in two seconds, accelerating, until the player stops it with a press. The
// play state judges where it stopped (fill) once the stop animation is over
// (isCompleteEnd). One gauge serves every bonus of a game: PlayIn resets it.
class ShodanGauge : public Quillmoor::BehaviourBase {
    ENGINE_COMPONENT(ShodanGauge, Quillmoor::BehaviourBase)
public:
    static constexpr float kFadeInTime = 0.3f;
    static constexpr float kFillTime = 2.0f;
    static constexpr float kStopPause = 0.3f;
    static constexpr float kStopFadeTime = 0.3f;
    static constexpr float kStopScale = 1.5f;

    bool isStop() const { return _isStop; }
    bool isCompleteEnd() const { return _isCompleteEnd; }
    // The bar's fill amount, the value that the bonus is judged by.
    float fill() const;

    // Hidden, empty and transparent, with both flags cleared.
    void Setup();
    // Shows the gauge empty and fades it in; returns the fade.
    Engine::Tween PlayIn(std::function<void()> onComplete = nullptr);
    // Fills the bar over two seconds (in-quadratic); onComplete runs when it is full.
    Engine::Tween StartGauge(std::function<void()> onComplete = nullptr);
    // Freezes the fill where it stands and fades the gauge out while it grows;
    // isCompleteEnd is set when that is over, then onComplete runs.
    Engine::Tween Stop(std::function<void()> onComplete = nullptr);

private:
    Engine::Ref<Engine::UI::Image> _gauge;
    Engine::Tween _gaugeTween;
    Engine::Ref<Engine::UI::CanvasGroup> _canvasGroup;
    bool _isStop = false;
    bool _isCompleteEnd = false;

    static void DeclareFields(Engine::FieldList<ShodanGauge>& f);
};

}  // namespace Vornik
