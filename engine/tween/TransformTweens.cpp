/*
 * Turns a transform property into a tween by wrapping its getter and setter in lambdas. Each
 * shortcut checks the target with Require, has Tweens build the tween and passes it through
 * Linked. The lambdas hold a plain pointer and do not keep the transform alive, so the link is
 * what stops them from being run on a destroyed object; a new shortcut must not leave it out.
 */
#include "engine/tween/TransformTweens.h"

#include <stdexcept>

#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Engine {

namespace {

// Returns the pointer so that the check happens while t is initialised, before a lambda can
// capture it.
template <class T>
T* Require(T* target) {
    if (!target) throw std::invalid_argument("Tween target is null");
    return target;
}

// Takes any target whose pointer converts to Object, which is why the full class definitions are
// included above.
Tween Linked(Tween t, const Object* target) {
    t.SetLink(target);
    return t;
}

}  // namespace

Tween DOMove(Transform* target, Vector3 endValue, float duration) {
    Transform* t = Require(target);
    return Linked(Tweens::To([t] { return t->position(); }, [t](const Vector3& v) { t->SetPosition(v); }, endValue,
                             duration),
                  t);
}

// Getter and setter must use the same space; reading position() here and writing the local one
// would make a parented transform jump at the start.
Tween DOLocalMove(Transform* target, Vector3 endValue, float duration) {
    Transform* t = Require(target);
    return Linked(Tweens::To([t] { return t->localPosition(); }, [t](const Vector3& v) { t->SetLocalPosition(v); },
                             endValue, duration),
                  t);
}

Tween DOLocalMoveX(Transform* target, float endValue, float duration) {
    Transform* t = Require(target);
    return Linked(Tweens::To([t] { return t->localPosition().x; },
                             [t](float x) {
                                 // The position is read afresh for each write and only x is
                                 // replaced. DOLocalMoveX and DOLocalMoveY can therefore run
                                 // together on one transform, and z keeps whatever other code
                                 // gives it.
                                 Vector3 p = t->localPosition();
                                 p.x = x;
                                 t->SetLocalPosition(p);
                             },
                             endValue, duration),
                  t);
}

Tween DOLocalMoveY(Transform* target, float endValue, float duration) {
    Transform* t = Require(target);
    return Linked(Tweens::To([t] { return t->localPosition().y; },
                             [t](float y) {
                                 // Same read-modify-write as in DOLocalMoveX, here leaving x and z
                                 // alone.
                                 Vector3 p = t->localPosition();
                                 p.y = y;
                                 t->SetLocalPosition(p);
                             },
                             endValue, duration),
                  t);
}

// The end value is in Euler angles while getter and setter exchange quaternions, so this goes
// through ToEuler, not To.
Tween DORotate(Transform* target, Vector3 endEuler, float duration) {
    Transform* t = Require(target);
    return Linked(Tweens::ToEuler([t] { return t->rotation(); }, [t](const Quaternion& q) { t->SetRotation(q); },
                                  endEuler, duration),
                  t);
}

Tween DOLocalRotate(Transform* target, Vector3 endEuler, float duration) {
    Transform* t = Require(target);
    return Linked(Tweens::ToEuler([t] { return t->localRotation(); },
                                  [t](const Quaternion& q) { t->SetLocalRotation(q); }, endEuler, duration),
                  t);
}

// The end value is already a quaternion, so the plain To overload serves and no angles are
// involved.
Tween DOLocalRotateQuaternion(Transform* target, Quaternion endValue, float duration) {
    Transform* t = Require(target);
    return Linked(Tweens::To([t] { return t->localRotation(); }, [t](const Quaternion& q) { t->SetLocalRotation(q); },
                             endValue, duration),
                  t);
}

Tween DOScale(Transform* target, Vector3 endValue, float duration) {
    Transform* t = Require(target);
    return Linked(Tweens::To([t] { return t->localScale(); }, [t](const Vector3& v) { t->SetLocalScale(v); },
                             endValue, duration),
                  t);
}

// Uniform scale: 2 becomes (2, 2, 2). The null check and the link come from the vector overload.
Tween DOScale(Transform* target, float endValue, float duration) {
    return DOScale(target, Vector3(endValue, endValue, endValue), duration);
}

Tween DOAnchorPos(RectTransform* target, Vector2 endValue, float duration) {
    RectTransform* t = Require(target);
    return Linked(Tweens::To([t] { return t->anchoredPosition(); },
                             [t](const Vector2& v) { t->SetAnchoredPosition(v); }, endValue, duration),
                  t);
}

// As ShakeTween works, the rest position is read once at the start and each write is that position
// plus an offset. Moves made by other code during the shake are overwritten, even on an axis of
// strength 0, since the whole vector is written.
Tween DOShakePosition(Transform* target, float duration, Vector3 strength, int vibrato, float randomness,
                      bool snapping, bool fadeOut) {
    Transform* t = Require(target);
    return Linked(Tweens::Shake([t] { return t->position(); }, [t](const Vector3& v) { t->SetPosition(v); }, duration,
                                strength, vibrato, randomness, snapping, fadeOut),
                  t);
}

// The two-axis counterpart of DOShakePosition. snapping comes before fadeOut, and as both are
// bool, swapping them still compiles.
Tween DOShakeAnchorPos(RectTransform* target, float duration, Vector2 strength, int vibrato, float randomness,
                       bool snapping, bool fadeOut) {
    RectTransform* t = Require(target);
    return Linked(Tweens::Shake([t] { return t->anchoredPosition(); },
                                [t](const Vector2& v) { t->SetAnchoredPosition(v); }, duration, strength, vibrato,
                                randomness, snapping, fadeOut),
                  t);
}

}  // namespace Engine
