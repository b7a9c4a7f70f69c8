/*
 * Turns a box's local centre and size into a Bullet box shape, and asks for a rebuild whenever
 * either is set.
 */
#include "engine/physics/BoxCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletMath.h"
#include "engine/reflect/FieldCodec.h"

namespace Engine {

void BoxCollider::DeclareFields(FieldList<BoxCollider>& fields) {
    fields.Add("center", &BoxCollider::_center).Add("size", &BoxCollider::_size);
}

void BoxCollider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    _size = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vector3& scale, Vector3& offset) const {
    // A box with a flat side still needs some thickness for the contact solver.
    constexpr float kMinHalfExtent = 1e-4f;
    Vector3 s = Vector3::Scale(_size, scale);
    // btBoxShape takes half sizes, and abs keeps mirrored scales positive: size 2 at scale -3
    // gives 3, size 0 gives 1e-4.
    Vector3 half(std::max(std::abs(s.x) * 0.5f, kMinHalfExtent), std::max(std::abs(s.y) * 0.5f, kMinHalfExtent),
                 std::max(std::abs(s.z) * 0.5f, kMinHalfExtent));
    // The sign stays here, so a mirrored scale moves the centre to the other side.
    offset = Vector3::Scale(_center, scale);
    return std::make_unique<btBoxShape>(PhysicsMath::ToBullet(half));
}

}  // namespace Engine
