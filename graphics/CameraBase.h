#pragma once
#include <functional>

#include "core/BehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"

namespace Quillmoor {

class CameraInfo;

// The framework's camera: owns the engine camera on its object (adding one when
// missing), with short clipping planes, measures of the view at a depth, and a
// smooth move to a stored set-up.
class CameraBase : public BehaviourBase {
    ENGINE_COMPONENT(CameraBase, BehaviourBase)
public:
    static constexpr float DefaultNearClip = 0.1f;
    static constexpr float DefaultFarClip = 20.0f;

    Engine::Camera* myCamera() const { return _myCamera.get(); }

    // World point at the centre of the view, that far in front of the camera.
    Engine::Vector3 GetPositionFromNearFarDistance(float nearFarDistance) const;
    // Scale that makes a rectangle of `size` fill the view at that depth, in
    // the camera's local units (z is 0).
    Engine::Vector3 GetScaleFromNearFarDistance(float nearFarDistance, Engine::Vector2 size) const;

    // Moves to `info` over `duration` seconds: position, field of view and clip
    // planes linearly, rotation by normalised component-wise blending. The tween
    // is not kept, so a second call runs alongside the first. A duration of 0
    // arrives and calls back at once; a negative one is an invalid argument.
    // The move stops silently if the camera is destroyed on the way.
    void DOPlay(const CameraInfo& info, float duration, Engine::Ease ease, std::function<void()> onComplete);

protected:
    void Awake() override;

    Engine::Ref<Engine::Camera> _myCamera;

private:
    void Apply(const CameraInfo& from, const CameraInfo& to, float rate);
};

}  // namespace Quillmoor
