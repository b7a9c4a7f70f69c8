#include "engine/ik/FullBodyIK.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace Engine {

void FullBodyIK::Solve() {
    Transform* body = _bones.body.get();
    if (body && _body.target && _body.positionWeight > 0.0f) {
        float w = Mathf::Clamp01(_body.positionWeight);
        body->SetPosition(Vector3::Lerp(body->position(), _body.target->position(), w));
    }
    Transform* upper = _bones.leftUpperArm.get();
    Transform* fore = _bones.leftForearm.get();
    Transform* hand = _bones.leftHand.get();
    Transform* target = _leftHand.target.get();
    if (!upper || !fore || !hand || !target) return;

    float pw = Mathf::Clamp01(_leftHand.positionWeight);
    if (pw > 0.0f) SolveArm(upper, fore, hand, Vector3::Lerp(hand->position(), target->position(), pw));
    float rw = Mathf::Clamp01(_leftHand.rotationWeight);
    if (rw > 0.0f) hand->SetRotation(Quaternion::Slerp(hand->rotation(), target->rotation(), rw));
}

void FullBodyIK::SolveArm(Transform* upper, Transform* fore, Transform* hand, const Vector3& goal) {
    Vector3 s = upper->position();
    Vector3 e = fore->position();
    Vector3 h = hand->position();
    float a = Vector3::Distance(s, e);
    float b = Vector3::Distance(e, h);
    if (a < 1e-6f || b < 1e-6f) return;

    // Keep the reach strictly inside what the arm can do, so the triangle exists.
    Vector3 toGoal = goal - s;
    float d = std::clamp(toGoal.magnitude(), std::fabs(a - b) + 1e-4f, a + b - 1e-4f);
    Vector3 goalDir = toGoal.sqrMagnitude() > 1e-12f ? toGoal.normalized() : (h - s).normalized();

    // The bend plane holds the goal direction and the elbow hint; the current
    // elbow is the hint when the arm is bent, the body's hint when it is straight.
    Vector3 hint = e - s;
    Vector3 planeNormal = Vector3::Cross(goalDir, hint);
    if (planeNormal.sqrMagnitude() < 1e-10f) {
        Vector3 bodyHint = _bones.body ? _bones.body->TransformDirection(_bendHint) : _bendHint;
        planeNormal = Vector3::Cross(goalDir, bodyHint);
        if (planeNormal.sqrMagnitude() < 1e-10f) planeNormal = Vector3::Cross(goalDir, Vector3::up());
    }
    planeNormal = planeNormal.normalized();
    Vector3 bendDir = Vector3::Cross(planeNormal, goalDir).normalized();

    // Law of cosines: the shoulder's angle between the goal line and the upper arm.
    float cosS = std::clamp((a * a + d * d - b * b) / (2.0f * a * d), -1.0f, 1.0f);
    float sinS = std::sqrt(std::max(0.0f, 1.0f - cosS * cosS));
    Vector3 elbow = s + goalDir * (a * cosS) + bendDir * (a * sinS);
    Vector3 wrist = s + goalDir * d;

    Quaternion upperTurn = Quaternion::FromToRotation(e - s, elbow - s);
    upper->SetRotation(upperTurn * upper->rotation());
    Vector3 newHand = hand->position();
    Vector3 newElbow = fore->position();
    Quaternion foreTurn = Quaternion::FromToRotation(newHand - newElbow, wrist - newElbow);
    fore->SetRotation(foreTurn * fore->rotation());
}

}  // namespace Engine
