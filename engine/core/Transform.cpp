/*
 * Keeps a tree of local poses and derives world poses from it on demand. Setters store a local
 * value and mark the subtree stale; the matrix, its inverse and the world rotation are then
 * rebuilt separately, when asked for. World setters convert into the parent's space and go through
 * the local setters. Reparenting relinks the sibling lists, optionally restores the world pose,
 * then tells the subclass and the World.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/World.h"

namespace Engine {

Transform::~Transform() = default;

void Transform::MarkDirty() {
    if (_dirty) return;  // a stale node's subtree is stale already
    _dirty = true;
    ++_changes;
    _inverseKept = false;
    _rotationKept = false;
    for (Transform* c : _children) c->MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Unit length is restored here, so repeated products, as in Rotate, don't drift.
    _localRotation = q.normalized();
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    _localScale = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    _localPosition = p;
    _localRotation = q.normalized();
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (_dirty) {
        Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
        // The recursive call refreshes stale ancestors first, so this node is not left current
        // under a stale one; MarkDirty's early return relies on that.
        _localToWorld = _parent ? _parent->localToWorldMatrix() * local : local;
        _dirty = false;
    }
    return _localToWorld;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
    const Matrix4x4& m = localToWorldMatrix();
    if (!_inverseKept) {
        _worldToLocal = m.inverse();
        _inverseKept = true;
    }
    return _worldToLocal;
}

Vector3 Transform::position() const {
    const Matrix4x4& m = localToWorldMatrix();
    return Vector3(m(0, 3), m(1, 3), m(2, 3));
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    if (_rotationKept && !_dirty) return _worldRotation;
    // Composed from the local rotations up the chain in this order, whatever
    // the ancestors keep: the association decides the last bits.
    Quaternion q = _localRotation;
    for (const Transform* t = _parent; t; t = t->_parent) q = t->_localRotation * q;
    // Kept only while the matrix is current: MarkDirty returns early on a stale node and would not
    // drop a rotation stored then.
    if (!_dirty) {
        _worldRotation = q;
        _rotationKept = true;
    }
    return q;
}

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(_parent ? Quaternion::Inverse(_parent->rotation()) * q : q);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = _localScale;
    // Multiplies axis by axis and ignores rotation: 2 under a parent of 3 gives 6.
    for (const Transform* t = _parent; t; t = t->_parent) s = Vector3::Scale(s, t->_localScale);
    return s;
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation stays.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Translate(const Vector3& delta, bool relativeToSelf) {
    SetPosition(position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulers, bool relativeToSelf) {
    Quaternion r = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeToSelf)
        SetLocalRotation(_localRotation * r);
    else
        SetRotation(r * rotation());
}

void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    // Relies on a parented transform being in its parent's list; erasing end() would be undefined.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // A cycle would keep the walks up _parent from ending.
    if (parent == this || (parent && parent->IsChildOf(this)))
        throw std::invalid_argument("A transform cannot become a child of itself or of its descendants");
    GameObject* go = gameObject();
    const bool wasActive = go->activeInHierarchy();
    Vector3 worldPos;
    Quaternion worldRot;
    Vector3 worldScale;
    // Read before the links change, since all three depend on the old parent.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    DetachFromParent();
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    _dirty = false;  // MarkDirty below must reach the whole subtree
    MarkDirty();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        // World scale 6 under a parent scale of 2 gives local 3; under 0 the division is skipped
        // and local becomes 6.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        SetLocalScale(Vector3(safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)));
    }
    OnParentChanged();
    World::Get().OnHierarchyChanged(go, wasActive);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!_parent) return World::Get().RootSiblingIndex(gameObject());
    auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;  // root order is creation order
    auto& s = _parent->_children;
    s.erase(std::find(s.begin(), s.end(), this));
    // The size is taken after the erase: among four children, index 9 clamps to 3, the last place.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(static_cast<int>(_parent->_children.size()));
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skips empty parts, so "A//B" equals "A/B"; an empty path returns this transform.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : t->_children)
            if (c->gameObject()->name() == part) {
                // The first child of that name is taken, with no return to a later namesake if the
                // rest of the path fails.
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

std::string Transform::PathFrom(const Transform* ancestor) const {
    std::string path;
    // With a null ancestor, or one not above this transform, the path starts at the root's name.
    for (const Transform* t = this; t && t != ancestor; t = t->_parent)
        path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
    return path;
}

}  // namespace Engine
