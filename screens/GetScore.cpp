/*
 * Plays a score pop-up for about one second and then returns its object to the pool. Setup does
 * the work: it places the rect, writes and colours the number, and builds one tween sequence of an
 * entrance followed by a sinking fade. The pool's push hangs on the end of that sequence, so the
 * object is in use for as long as the sequence runs.
 */
#include "screens/GetScore.h"

#include "assets/PrefabManager.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace Vornik {

void GetScore::Setup(int originalInstanceId, Engine::Vector3 screenPosition, float score) {
    // A pop-up taken again while it still animates starts over.
    if (_sequence) {
        _sequence.Kill();
        _sequence = {};
    }
    Engine::RectTransform* rect = MyRectTransform();
    if (!rect) rect = dynamic_cast<Engine::RectTransform*>(transform());
    if (!rect) return;

    // Without a rect as parent this stays zero, and the pop-up stands at kOffset itself.
    Engine::Vector2 local = Engine::Vector2::zero();
    if (auto* parent = dynamic_cast<Engine::RectTransform*>(rect->parent()))
        Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            parent, Engine::Vector2(screenPosition.x, screenPosition.y), local);
    basePosition = local + kOffset;
    rect->SetAnchoredPosition(basePosition);

    Quillmoor::UiTextBase* text = _score.get();
    if (text) {
        text->SetFormattedText(kFormat, score);
        text->SetColor(score > 0.0f ? kPositiveColor : score < 0.0f ? kNegativeColor : kZeroColor);
    }

    _sequence = Engine::Tweens::Sequence();
    if (score < 0.0f) {
        _sequence.Append(Engine::Tweens::To(
            [this, rect](float v) {
                // The swing shrinks with v while the side flips at each call: at v = 0.75 the
                // number stands 12 units to one side, at v = 0.5 it stands 8 to the other, and at
                // v = 0 it is back on its base.
                rect->SetAnchoredPosition(basePosition + Engine::Vector2(sign * kTrembleWidth * v, 0.0f));
                sign = -sign;
            },
            1.0f, 0.0f, kPopTime));
    } else {
        rect->SetLocalScale(Engine::Vector3::one() * kPopScale);
        // The ease overshoots its target, so the scale dips a little below 1 before it settles
        // there. A score of 0 takes this branch too.
        _sequence.Append(Engine::DOScale(rect, Engine::Vector3::one(), kPopTime).SetEase(Engine::Ease::OutBack));
    }
    _sequence.Append(
        Engine::DOAnchorPos(rect, basePosition + Engine::Vector2(0.0f, -kSinkDistance), kSinkTime).SetEase(Engine::Ease::InQuad));
    // Joined to the sinking, not appended, so both run together. Half way through, the number is
    // 50 units down with an alpha of 0.75.
    if (text)
        _sequence.Join(Engine::Tweens::To([text] { return text->color().a; },
                                          [text](float a) {
                                              Engine::Color c = text->color();
                                              c.a = a;
                                              text->SetColor(c);
                                          },
                                          0.0f, kSinkTime)
                           .SetEase(Engine::Ease::InQuad));
    _sequence.SetLink(gameObject()).OnComplete([this, originalInstanceId] {
        // The fade leaves the text at alpha 0, so the colour is made opaque again before the
        // object is pooled. The push comes last, when the handle is already cleared for the next
        // Setup.
        if (_score) _score->SetColor(Engine::Color::white());
        _sequence = {};
        if (Quillmoor::PrefabManager* pool = Quillmoor::PrefabManager::instance())
            pool->PushObject(originalInstanceId, gameObject());
    });
}

void GetScore::DeclareFields(Engine::FieldList<GetScore>& f) {
    f.Add("_score", &GetScore::_score);
}

}  // namespace Vornik
