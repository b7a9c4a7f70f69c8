/*
 * Gives a camera object its engine camera, measures the view at a depth and tweens from one camera
 * set-up to another. Awake fills _myCamera, which the other methods use without a check, so it has
 * to run before them. DOPlay records the current set-up as a CameraInfo, and each tween step
 * passes that start, the end and a rate to Apply, which writes pose and lens.
 */
#include "graphics/CameraBase.h"

#include <memory>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/tween/Tweens.h"
#include "graphics/CameraInfo.h"

namespace Quillmoor {

using Engine::Vector3;

void CameraBase::Awake() {
    BehaviourBase::Awake();
    Engine::Camera* camera = GetComponent<Engine::Camera>();
    if (!camera) camera = gameObject()->AddComponent<Engine::Camera>();
    _myCamera = camera;
    camera->SetNearClipPlane(DefaultNearClip);
    camera->SetFarClipPlane(DefaultFarClip);
}

Vector3 CameraBase::GetPositionFromNearFarDistance(float nearFarDistance) const {
    return _myCamera->ViewportToWorldPoint({0.5f, 0.5f, nearFarDistance});
}

Vector3 CameraBase::GetScaleFromNearFarDistance(float nearFarDistance, Engine::Vector2 size) const {
    const Vector3 p0 = _myCamera->ViewportToWorldPoint({0.0f, 0.0f, nearFarDistance});
    const Vector3 p1 = _myCamera->ViewportToWorldPoint({1.0f, 1.0f, nearFarDistance});
    // The diagonal between opposite view corners is turned into local axes as a vector, so the
    // camera's own position drops out. A view 8 by 4 local units with a size of {2, 2} gives {4,
    // 2, 0}; both parts of size must be non-zero.
    const Vector3 l = _myTransform->worldToLocalMatrix().MultiplyVector(p1 - p0);
    return {l.x / size.x, l.y / size.y, 0.0f};
}

void CameraBase::Apply(const CameraInfo& from, const CameraInfo& to, float rate) {
    // An ease that overshoots is held at the end set-up instead of going past it.
    const float f = Engine::Mathf::Clamp01(rate);
    _myTransform->SetLocalPosition(Vector3::Lerp(from.localPos, to.localPos, f));
    _myTransform->SetLocalRotation(Engine::Quaternion::Lerp(from.localRot, to.localRot, f));
    _myCamera->SetFieldOfView(Engine::Mathf::Lerp(from.fov, to.fov, f));
    _myCamera->SetNearClipPlane(Engine::Mathf::Lerp(from.near, to.near, f));
    _myCamera->SetFarClipPlane(Engine::Mathf::Lerp(from.far, to.far, f));
}

void CameraBase::DOPlay(const CameraInfo& info, float duration, Engine::Ease ease, std::function<void()> onComplete) {
    struct Move {
        CameraInfo start;
        CameraInfo end;
        std::function<void()> onComplete;
    };
    // The start is read here, before the first step can change the camera. Both callbacks outlive
    // this call and share the one Move.
    auto move = std::make_shared<Move>(Move{CameraInfo(this), info, std::move(onComplete)});
    // Same check and message as any tween, also for the immediate case below.
    Engine::Tween tween = Engine::Tweens::To([this, move](float f) { Apply(move->start, move->end, f); }, 0.0f, 1.0f,
                                             duration);
    tween.SetEase(ease).SetLink(this).OnComplete([move] {
        if (move->onComplete) move->onComplete();
    });
    // A tween of no length would only finish at the next tween step.
    if (duration == 0.0f) tween.Complete();
}

}  // namespace Quillmoor
