#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

// Conversions between the engine's math types and Bullet's. Both use the same
// component layout and the same rotation formulas, so values are copied as they
// are; only the physics sources include this header, to keep Bullet out of the
// public headers.
namespace Engine::PhysicsMath {

inline btVector3 ToBullet(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBullet(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBullet(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBullet(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }

}  // namespace Engine::PhysicsMath

namespace Engine::PhysicsMath {

// What a Bullet collision object's user pointer refers to, in its user index.
inline constexpr int kOwnerRigidbody = 1;
inline constexpr int kOwnerCollider = 2;

}  // namespace Engine::PhysicsMath
