#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

// Position, rotation and scale of a scene object relative to its parent, and
// the object's place among its siblings. World values are derived and cached;
// setting a local value marks the subtree's caches stale.
// Conventions: y up, z forward, x right, left-handed; Euler angles in degrees
// applied about z, then x, then y.
class Transform : public Component {
public:
    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& p);
    Quaternion localRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

    const Matrix4x4& localToWorldMatrix() const;
    const Matrix4x4& worldToLocalMatrix() const;
    // Goes up whenever the world pose of this transform may have changed (its
    // own or an ancestor's local values, its parent): equal counts read
    // before and after mean the same position(), rotation() and matrices.
    std::uint32_t changeCount() const { return _changes; }

    Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    // Directions ignore scale; vectors do not.
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().MultiplyVector(v); }

    // Turns the object so that its +z points at `target`, its +y towards `worldUp`.
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up()) { LookAt(target->position(), worldUp); }
    void Translate(const Vector3& delta, bool relativeToSelf = true);
    void Rotate(const Vector3& eulers, bool relativeToSelf = true);

    Transform* parent() const { return _parent; }
    // With worldPositionStays the world pose is kept; otherwise the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    bool IsChildOf(const Transform* ancestor) const;

    int childCount() const { return static_cast<int>(_children.size()); }
    // Room for `count` children, for parents that take pooled objects all
    // through play.
    void ReserveChildren(std::size_t count) { _children.reserve(count); }
    Transform* GetChild(int index) const { return _children.at(static_cast<std::size_t>(index)); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Finds a descendant by a slash-separated path of names ("Body/Arm/Hand").
    Transform* Find(std::string_view path) const;
    // The path of names from `ancestor` (exclusive) down to this transform.
    std::string PathFrom(const Transform* ancestor) const;

    ~Transform() override;

protected:
    bool WantsUpdates() const override { return false; }
    void MarkDirty();
    virtual void OnParentChanged() {}

    Vector3 _localPosition = Vector3::zero();
    Quaternion _localRotation = Quaternion::identity();
    Vector3 _localScale = Vector3::one();

private:
    friend class GameObject;
    friend class World;
    void DetachFromParent();

    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    // World values kept while the matrix is current (_dirty false): the
    // same computations as without them, done once per change.
    mutable Matrix4x4 _localToWorld = Matrix4x4::identity();
    mutable Matrix4x4 _worldToLocal = Matrix4x4::identity();
    mutable Quaternion _worldRotation = Quaternion::identity();
    std::uint32_t _changes = 0;
    mutable bool _dirty = true;
    mutable bool _inverseKept = false;
    mutable bool _rotationKept = false;
};

}  // namespace Engine
