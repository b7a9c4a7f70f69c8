#pragma once
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/reflect/EnumNames.h"
#include "engine/tween/Tween.h"
#include "gameplay/PlayerIK.h"

namespace Vornik {

// The dojo student. The body follows its own animation; the left arm is bent
// by the solver towards `_leftHandTarget`, which the game moves through its
// root: raised above the head before a chop, lowered tile by tile through the
// stack while the press is held, snapped down at the end.
class Player : public Engine::Behaviour {
    ENGINE_COMPONENT(Player, Engine::Behaviour)
public:
    // Keyboard test states.
    enum class State { Idle = 0, Chop = 1 };
    friend ENGINE_ENUM_NAMES(State, {State::Idle, "Idle"}, {State::Chop, "Chop"})

    static void DeclareFields(Engine::FieldList<Player>& f);

    // The arm follows the body's animation again.
    void Idle();
    // The ready stance: the arm blends onto the hand target over 3 seconds.
    void Kamae(std::function<void()> onComplete = {});
    // Raises the hand to above the head over `totalTime` seconds; the caller
    // keeps the sequence and kills it when the player presses.
    Engine::Tween HandUp(float totalTime);
    void SetupChop();
    // Puts the hand on tile `index` of the stack whose tile root is at world
    // height `rootPositionY`; a negative index (every tile broken) snaps it
    // down once per chop.
    void SetChopPosition(int index, float rootPositionY, float offsetY);

    Engine::FullBodyIK* ik() const { return _ik.get(); }
    Engine::Transform* leftHandTargetRoot() const { return _leftHandTargetRoot; }
    Engine::Transform* leftHandTarget() const { return _leftHandTarget; }
    State state() const { return _state; }
    float timer() const { return _timer; }
    const Engine::Tween& chopTween() const { return _chopTween; }
    bool isEndChop() const { return _isEndChop; }

    static constexpr Engine::Vector3 kHandUpPosition{0.0f, 1.3f, -0.2f};
    static constexpr Engine::Vector3 kHandUpEuler{-90.0f, 0.0f, 0.0f};
    static constexpr Engine::Vector3 kKamaePosition{0.0f, 1.0f, 0.0f};

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Ref<PlayerIK> _ik;
    Engine::Ref<Engine::Transform> _leftHandTargetRoot;
    Engine::Ref<Engine::Transform> _leftHandTarget;
    State _state = State::Idle;
    float _timer = 0.0f;
    Engine::Tween _chopTween;
    bool _isEndChop = false;
};

}  // namespace Vornik
