#pragma once
#include "core/UIBehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/FieldList.h"
#include "engine/tween/Tween.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// The floating number shown beside a tile when it breaks: positive points pop
// in large and settle, negative ones tremble sideways, then both sink and
// fade, and the pop-up hands itself back to the object pool.
class GetScore : public Quillmoor::UIBehaviourBase {
    ENGINE_COMPONENT(GetScore, Quillmoor::UIBehaviourBase)
public:
    static constexpr const char* kFormat = "{0:+#,0;-#,0;}";
    static constexpr float kPopTime = 0.5f;
    static constexpr float kSinkTime = 0.5f;
    static constexpr float kTrembleWidth = 16.0f;
    static constexpr float kSinkDistance = 200.0f;
    static constexpr float kPopScale = 2.0f;
    // Offset from the tile's point, so the number stands beside the tile.
    static constexpr Engine::Vector2 kOffset{225.0f, -30.0f};

    static constexpr Engine::Color kPositiveColor{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
    static constexpr Engine::Color kNegativeColor{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Engine::Color kZeroColor{1.0f, 1.0f, 1.0f, 1.0f};

    // Places the pop-up at the tile's screen point (x and y, in screen pixels)
    // and starts its animation; at the end it goes back to the pool
    // `originalInstanceId` (the identity of the template it came from).
    void Setup(int originalInstanceId, Engine::Vector3 screenPosition, float score);

    Quillmoor::UiTextBase* score() const { return _score.get(); }
    const Engine::Tween& sequence() const { return _sequence; }

    // Anchored position at which the pop-up was placed.
    Engine::Vector2 basePosition{0.0f, 0.0f};
    // Side of the next tremble step; flips at every step and is never reset.
    float sign = 1.0f;

private:
    Engine::Ref<Quillmoor::UiTextBase> _score;
    Engine::Tween _sequence;

    static void DeclareFields(Engine::FieldList<GetScore>& f);
};

}  // namespace Vornik
