/*
 * Builds the idle pose each frame from rest poses recorded on waking, adding breath, sway and a
 * forward lean. Pose advances the breathing phase, asks LeanForReach how far the body must bend
 * for the left hand's target, and eases the current lean towards that answer. LeanForReach tests
 * candidate bends by calculation alone, without moving a transform. It has to place the body just
 * as Pose does, so a change to the body's formula belongs in both.
 */
#include "gameplay/PlayerIdleMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/reflect/FieldCodec.h"

namespace Vornik {

void PlayerIdleMotion::DeclareFields(Engine::FieldList<PlayerIdleMotion>& f) {
    f.Add("_body", &PlayerIdleMotion::_body)
        .Add("_head", &PlayerIdleMotion::_head)
        .Add("_leftUpperArm", &PlayerIdleMotion::_leftUpperArm)
        .Add("_leftForearm", &PlayerIdleMotion::_leftForearm)
        .Add("_leftHand", &PlayerIdleMotion::_leftHand)
        .Add("_rightUpperArm", &PlayerIdleMotion::_rightUpperArm)
        .Add("_rightForearm", &PlayerIdleMotion::_rightForearm)
        .Add("_rightHand", &PlayerIdleMotion::_rightHand)
        .Add("_ik", &PlayerIdleMotion::_ik)
        .Add("_reachTarget", &PlayerIdleMotion::_reachTarget)
        .Add("_breathPeriod", &PlayerIdleMotion::_breathPeriod)
        .Add("_breathHeight", &PlayerIdleMotion::_breathHeight)
        .Add("_swayDegrees", &PlayerIdleMotion::_swayDegrees)
        .Add("_maxLean", &PlayerIdleMotion::_maxLean)
        .Add("_maxCrouch", &PlayerIdleMotion::_maxCrouch)
        .Add("_leanSpeed", &PlayerIdleMotion::_leanSpeed);
}

// A missing bone gets a zero position and no turn; Pose skips writing to it.
PlayerIdleMotion::Rest PlayerIdleMotion::RestOf(const Engine::Transform* t) {
    if (!t) return {};
    return {t->localPosition(), t->localRotation()};
}

void PlayerIdleMotion::Awake() {
    // The rest poses must be read before the first Pose call, or its offsets would become part of
    // them.
    _bodyRest = RestOf(_body);
    _headRest = RestOf(_head);
    _leftUpperRest = RestOf(_leftUpperArm);
    _leftForeRest = RestOf(_leftForearm);
    _leftHandRest = RestOf(_leftHand);
    _rightUpperRest = RestOf(_rightUpperArm);
    _rightForeRest = RestOf(_rightForearm);
    _rightHandRest = RestOf(_rightHand);
    // Zero seconds writes the starting pose without advancing the phase or the lean.
    Pose(0.0f);
}

void PlayerIdleMotion::Update() { Pose(Engine::Time::deltaTime()); }

void PlayerIdleMotion::Pose(float seconds) {
    using Engine::Quaternion;
    using Engine::Vector3;
    // The floor keeps a zero or negative period from dividing by zero or running the breath
    // backwards.
    const float period = _breathPeriod > 0.01f ? _breathPeriod : 0.01f;
    // Keeping only the fraction stops the phase from growing without end. At a period of 4 s, a
    // 0.1 s frame adds 0.025.
    _phase = std::fmod(_phase + seconds / period, 1.0f);
    const float angle = _phase * 2.0f * Engine::Mathf::PI;
    const float breath = 0.5f - 0.5f * std::cos(angle);  // 0 out, 1 in
    // The sway is slower than the breath, so the two never line up exactly.
    const float sway = std::sin(angle * 0.5f);

    // Offsets are added to the rest pose, not to the current one, so nothing builds up from frame
    // to frame.
    auto set = [](Engine::Transform* t, const Rest& rest, const Vector3& offset, const Quaternion& turn) {
        if (t) t->SetLocalPositionAndRotation(rest.position + offset, rest.rotation * turn);
    };
    const Quaternion swayTurn = Quaternion::Euler(0.0f, 0.0f, _swayDegrees * sway);
    // The lean follows the hand's weight, so the body bends gradually while the arm blends in. At
    // weight 0 the search is skipped and the body straightens.
    const float weight = _ik ? Engine::Mathf::Clamp01(_ik->leftHandEffector().positionWeight) : 0.0f;
    const float wanted = weight > 0.0f ? weight * LeanForReach(_breathHeight * breath, swayTurn) : 0.0f;
    // Covers a share of the remaining gap: at speed 12 and a 1/60 s frame, a fifth of it. The cap
    // at 1 keeps a long frame from overshooting.
    _lean += (wanted - _lean) * std::min(1.0f, seconds * _leanSpeed);
    // The hips sink in proportion to the lean: with limits of 60 degrees and 0.08, a lean of 30
    // lowers them by 0.04. The test avoids dividing by a zero limit.
    const float crouch = _maxLean > 0.0f ? _maxCrouch * _lean / _maxLean : 0.0f;
    set(_body, _bodyRest, Vector3(0.0f, _breathHeight * breath - crouch, 0.0f),
        Quaternion::Euler(_lean, 0.0f, 0.0f) * swayTurn);
    // The head bends less than the body, so the eyes stay on the stack.
    set(_head, _headRest, Vector3::zero(),
        Quaternion::Euler(-1.5f * _swayDegrees * breath - 0.4f * _lean, 0.0f, -0.8f * _swayDegrees * sway));
    // The arms hang a little away from the body as the chest fills.
    const float armOut = 2.0f * breath;
    set(_leftUpperArm, _leftUpperRest, Vector3::zero(), Quaternion::Euler(0.0f, 0.0f, -armOut));
    set(_rightUpperArm, _rightUpperRest, Vector3::zero(), Quaternion::Euler(0.0f, 0.0f, armOut));
    set(_leftForearm, _leftForeRest, Vector3::zero(), Quaternion::identity());
    set(_rightForearm, _rightForeRest, Vector3::zero(), Quaternion::identity());
    set(_leftHand, _leftHandRest, Vector3::zero(), Quaternion::identity());
    set(_rightHand, _rightHandRest, Vector3::zero(), Quaternion::identity());
}

float PlayerIdleMotion::LeanForReach(float breathOffset, const Engine::Quaternion& sway) const {
    using Engine::Quaternion;
    using Engine::Vector3;
    // With no target or an incomplete left arm there is nothing to measure, so the body stays
    // upright.
    if (!_body || !_reachTarget || !_leftUpperArm || !_leftForearm || !_leftHand) return 0.0f;
    const Engine::Transform* parent = _body->parent();
    // The body's rest position is local to its parent, so the target is brought into that same
    // space before distances are compared.
    const Vector3 target =
        parent ? parent->InverseTransformPoint(_reachTarget->position()) : _reachTarget->position();
    // The forearm's and hand's local offsets are the lengths of the two arm segments. Segments of
    // 0.30 and 0.25 give a reach of 0.539, just short of a straight arm.
    const float reach = (_leftForeRest.position.magnitude() + _leftHandRest.position.magnitude()) * 0.98f;
    constexpr float kStep = 2.5f;
    float lean = 0.0f;
    // Tries bends from upright in 2.5 degree steps and stops at the first that works, at most 24
    // tries for a limit of 60. A zero limit never enters the loop, so the division inside is
    // sound.
    for (; lean < _maxLean; lean += kStep) {
        const float crouch = _maxCrouch * lean / _maxLean;
        const Vector3 hips = _bodyRest.position + Vector3(0.0f, breathOffset - crouch, 0.0f);
        const Quaternion turn = _bodyRest.rotation * Quaternion::Euler(lean, 0.0f, 0.0f) * sway;
        // Turning the upper arm does not move its own origin, so its rest position is enough to
        // find the shoulder.
        const Vector3 shoulder = hips + turn * _leftUpperRest.position;
        if (Vector3::Distance(shoulder, target) <= reach) break;
    }
    // The last step can pass the limit: with a limit of 6 the loop ends at 7.5 and 6 is returned.
    // An unreachable target therefore gives the full lean.
    return std::min(lean, _maxLean);
}

}  // namespace Vornik
