#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/TypeInfo.h"
#include "gameplay/PlayerIK.h"

namespace Vornik {

// The student's own animation: slow breathing (the chest rises and the arms
// follow) and a slight sway of the body and head. Every frame it writes the
// whole pose from the rest pose, so whatever the solver did to the arm in the
// last frame is undone before it solves again. While the solver pulls the
// left hand towards a target out of the arm's reach, the body bends forward
// from the hips (and sinks a little) until the shoulder is close enough.
class PlayerIdleMotion : public Engine::Behaviour {
    ENGINE_COMPONENT(PlayerIdleMotion, Engine::Behaviour)
public:
    static void DeclareFields(Engine::FieldList<PlayerIdleMotion>& f);

    float phase() const { return _phase; }
    // Degrees the body bends forward now.
    float lean() const { return _lean; }

protected:
    void Awake() override;
    void Update() override;

private:
    struct Rest {
        Engine::Vector3 position;
        Engine::Quaternion rotation = Engine::Quaternion::identity();
    };
    static Rest RestOf(const Engine::Transform* t);
    void Pose(float seconds);
    // The smallest forward bend that brings the left shoulder within reach of the target.
    float LeanForReach(float breathOffset, const Engine::Quaternion& sway) const;

    Engine::Ref<Engine::Transform> _body;
    Engine::Ref<Engine::Transform> _head;
    Engine::Ref<Engine::Transform> _leftUpperArm;
    Engine::Ref<Engine::Transform> _leftForearm;
    Engine::Ref<Engine::Transform> _leftHand;
    Engine::Ref<Engine::Transform> _rightUpperArm;
    Engine::Ref<Engine::Transform> _rightForearm;
    Engine::Ref<Engine::Transform> _rightHand;
    Engine::Ref<PlayerIK> _ik;
    Engine::Ref<Engine::Transform> _reachTarget;
    // Seconds of one breath, metres the chest rises, degrees of sway.
    float _breathPeriod = 4.0f;
    float _breathHeight = 0.008f;
    float _swayDegrees = 1.2f;
    float _maxLean = 60.0f;
    float _maxCrouch = 0.08f;
    // How fast the bend follows the target (per second).
    float _leanSpeed = 12.0f;
    float _phase = 0.0f;
    float _lean = 0.0f;
    Rest _bodyRest, _headRest, _leftUpperRest, _leftForeRest, _leftHandRest, _rightUpperRest, _rightForeRest,
        _rightHandRest;
};

}  // namespace Vornik
