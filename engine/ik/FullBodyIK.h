#pragma once
#include "engine/core/Behaviour.h"
#include "engine/ik/IKEffector.h"

namespace Engine {

// A small inverse-kinematics solver for a character built from transforms:
// a body effector that pins the body to its target, and a left-hand effector
// that bends the left arm (upper arm, forearm, hand) to reach its target with
// an analytic two-bone solve. It runs after everything else has posed the
// character in the frame (late update), on top of that pose.
class FullBodyIK : public Behaviour {
public:
    struct Bones {
        Ref<Transform> body;
        Ref<Transform> leftUpperArm;
        Ref<Transform> leftForearm;
        Ref<Transform> leftHand;
    };

    void SetBones(const Bones& bones) { _bones = bones; }
    const Bones& bones() const { return _bones; }
    IKEffector& bodyEffector() { return _body; }
    IKEffector& leftHandEffector() { return _leftHand; }
    // The direction the elbow bends towards, in the body's space (default: back and down).
    void SetBendHint(const Vector3& localHint) { _bendHint = localHint; }

    // One solve on the current pose; LateUpdate calls it every frame.
    void Solve();

protected:
    void LateUpdate() override { Solve(); }

private:
    void SolveArm(Transform* upper, Transform* fore, Transform* hand, const Vector3& goal);
    Bones _bones;
    IKEffector _body;
    IKEffector _leftHand;
    Vector3 _bendHint{0.0f, -1.0f, -1.0f};
};

}  // namespace Engine
