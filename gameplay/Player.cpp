/*
 * Drives the left hand of the chop by moving a target root and setting the solver's effector
 * weights. Kamae fades the hand onto the target, HandUp raises the root above the head, SetupChop
 * readies the root for a chop, and SetChopPosition places it tile by tile and then starts the last
 * drop. That drop is kept in _chopTween so the next HandUp can stop it, and _isEndChop lets it
 * start once until SetupChop clears the flag. Missing references are skipped, so a partly wired
 * object still runs.
 */
#include "gameplay/Player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

namespace Vornik {

void Player::DeclareFields(Engine::FieldList<Player>& f) {
    f.Add("_ik", &Player::_ik)
        .Add("_leftHandTargetRoot", &Player::_leftHandTargetRoot)
        .Add("_leftHandTarget", &Player::_leftHandTarget)
        .Add("_state", &Player::_state)
        .Add("_timer", &Player::_timer)
        .Add("_isEndChop", &Player::_isEndChop);
}

void Player::Start() {
    _timer = 0.0f;
    if (_leftHandTarget) _leftHandTarget->SetLocalRotation(Engine::Quaternion::Euler(0.0f, 90.0f, -180.0f));
    // Zero weights leave the arm to the body's animation until Kamae raises them.
    if (_ik) {
        _ik->leftHandEffector().positionWeight = 0.0f;
        _ik->leftHandEffector().rotationWeight = 0.0f;
    }
}

void Player::Update() {
    // Time is added before the key test, so timer() advances on frames without a press too.
    _timer += Engine::Time::deltaTime();
    // A keyboard hook for trying the arm out without the game.
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::Space)) return;
    switch (_state) {
        case State::Idle:
            if (_leftHandTarget) Engine::DOLocalMove(_leftHandTarget, Engine::Vector3(0.0f, 0.0f, 0.5f), 0.2f);
            _state = State::Chop;
            break;
        case State::Chop:
            _state = State::Idle;
            break;
    }
}

void Player::Idle() {
    if (!_ik) return;
    _ik->leftHandEffector().positionWeight = 0.0f;
    _ik->leftHandEffector().rotationWeight = 0.0f;
}

void Player::Kamae(std::function<void()> onComplete) {
    if (_ik) _ik->bodyEffector().positionWeight = 1.0f;
    if (_leftHandTargetRoot) _leftHandTargetRoot->SetLocalPosition(kKamaePosition);
    // One value drives both weights from 0 to 1, so position and rotation stay in step: halfway
    // through the blend each is 0.5. The setter captures this, hence the link to the component.
    Engine::Tweens::To(
        [this](float w) {
            if (!_ik) return;
            _ik->leftHandEffector().positionWeight = w;
            _ik->leftHandEffector().rotationWeight = w;
        },
        0.0f, 1.0f, 3.0f)
        .SetLink(this)
        .OnComplete([callback = std::move(onComplete)] {
            // Calling an empty std::function throws, and the default argument is an empty one.
            if (callback) callback();
        });
}

Engine::Tween Player::HandUp(float totalTime) {
    // The final drop moves the same root as the raise below; left running, the two would compete
    // for its position.
    if (_chopTween.IsActive()) _chopTween.Kill();
    _chopTween = {};
    if (_ik) _ik->bodyEffector().positionWeight = 1.0f;
    // Without a root the caller gets an empty tween, though the old drop is already stopped and
    // the body weight set.
    if (!_leftHandTargetRoot) return {};

    const float d = Engine::Vector3::Distance(_leftHandTargetRoot->localPosition(), kHandUpPosition);
    const float m = _leftHandTarget ? _leftHandTarget->localPosition().magnitude() : 0.0f;
    // The straight move and a quarter turn of the hand around the root share
    // the time by their lengths. With neither left to do, the turn takes it all.
    const float turn = 2.0f * Engine::Mathf::PI * m * 0.25f;
    // Starting from kKamaePosition, d is about 0.36; a hand 0.5 from the root gives a turn of
    // about 0.79. With totalTime 1 the move then takes about 0.31 s and the turn 0.69 s.
    const float t1 = d + turn > 0.0f ? totalTime * d / (d + turn) : 0.0f;
    const float t2 = std::max(0.0f, totalTime - t1);

    Engine::Tween sequence = Engine::Tweens::Sequence();
    sequence.Append(Engine::DOLocalMove(_leftHandTargetRoot, kHandUpPosition, t1).SetEase(Engine::Ease::InQuad))
        .Append(Engine::DOLocalRotate(_leftHandTargetRoot, kHandUpEuler, t2).SetEase(Engine::Ease::OutQuad))
        .SetLink(_leftHandTargetRoot.get());
    return sequence;
}

void Player::SetupChop() {
    if (_ik) _ik->bodyEffector().positionWeight = 0.0f;
    // Undoes the kHandUpEuler turn that HandUp leaves on the root.
    if (_leftHandTargetRoot) _leftHandTargetRoot->SetLocalRotation(Engine::Quaternion::identity());
    _isEndChop = false;
}

void Player::SetChopPosition(int index, float rootPositionY, float offsetY) {
    if (!_leftHandTargetRoot) return;
    if (index >= 0) {
        // Tiles are 0.05 apart, counted upwards from index 0: a root at 1.0, an offset of 0.1 and
        // index 4 put the hand at 1.3. The position is set directly, with no tween.
        _leftHandTargetRoot->SetLocalPosition(
            Engine::Vector3(0.0f, rootPositionY + offsetY + static_cast<float>(index) * 0.05f, 0.0f));
        return;
    }
    // Repeated negative indexes must not restart the drop.
    if (_isEndChop) return;
    _chopTween = Engine::DOLocalMove(_leftHandTargetRoot, Engine::Vector3::zero(), 0.2f).SetEase(Engine::Ease::OutBack);
    _isEndChop = true;
}

}  // namespace Vornik
