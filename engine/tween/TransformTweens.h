#pragma once
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"

namespace Engine {

class Transform;
class RectTransform;

// Tween shortcuts for transforms. Each is linked to its transform (killed
// silently once the transform is gone), reads its start value when it first
// runs, and uses the default ease unless told otherwise. A null target throws
// std::invalid_argument. Rotations to Euler angles take the shortest arc to
// the target rotation.

Tween DOMove(Transform* target, Vector3 endValue, float duration);
Tween DOLocalMove(Transform* target, Vector3 endValue, float duration);
Tween DOLocalMoveX(Transform* target, float endValue, float duration);
Tween DOLocalMoveY(Transform* target, float endValue, float duration);
Tween DORotate(Transform* target, Vector3 endEuler, float duration);
Tween DOLocalRotate(Transform* target, Vector3 endEuler, float duration);
Tween DOLocalRotateQuaternion(Transform* target, Quaternion endValue, float duration);
Tween DOScale(Transform* target, Vector3 endValue, float duration);
Tween DOScale(Transform* target, float endValue, float duration);
Tween DOAnchorPos(RectTransform* target, Vector2 endValue, float duration);

// Shakes of the world position and of the anchored position; the parameters
// are those of Tweens::Shake (vibrations per second, randomness in degrees).
Tween DOShakePosition(Transform* target, float duration, Vector3 strength, int vibrato = 10,
                      float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
Tween DOShakeAnchorPos(RectTransform* target, float duration, Vector2 strength, int vibrato = 10,
                       float randomness = 90.0f, bool snapping = false, bool fadeOut = true);

}  // namespace Engine
