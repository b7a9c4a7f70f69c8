#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// An axis-aligned box in the object's own space: `center` and `size` are in
// local units and scale with the transform.
class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider, Collider)

public:
    static void DeclareFields(FieldList<BoxCollider>& fields);
    Vector3 center() const { return _center; }
    void SetCenter(const Vector3& center);
    Vector3 size() const { return _size; }
    void SetSize(const Vector3& size);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, Vector3& offset) const override;

private:
    Vector3 _center = Vector3::zero();
    Vector3 _size = Vector3::one();
};

}  // namespace Engine
