/*
 * Passes the template's bones, bend hint and effector targets to the base solver on waking, and
 * leaves the effector weights to other code.
 */
#include "gameplay/PlayerIK.h"
#include "engine/reflect/FieldCodec.h"

namespace Vornik {

void PlayerIK::DeclareFields(Engine::FieldList<PlayerIK>& f) {
    f.Add("_body", &PlayerIK::_body)
        .Add("_leftUpperArm", &PlayerIK::_leftUpperArm)
        .Add("_leftForearm", &PlayerIK::_leftForearm)
        .Add("_leftHand", &PlayerIK::_leftHand)
        .Add("_bodyTarget", &PlayerIK::_bodyTarget)
        .Add("_leftHandTarget", &PlayerIK::_leftHandTarget)
        .Add("_bendHint", &PlayerIK::_bendHint);
}

void PlayerIK::Awake() {
    // The bones run from the body outwards to the hand.
    SetBones({_body, _leftUpperArm, _leftForearm, _leftHand});
    SetBendHint(_bendHint);
    bodyEffector().target = _bodyTarget;
    leftHandEffector().target = _leftHandTarget;
}

}  // namespace Vornik
