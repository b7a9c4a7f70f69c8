/*
 * Keeps the list of enabled renderers and works out what one draws with and where. Enabling adds a
 * renderer to the list and disabling takes it out; the list holds plain pointers and owns nothing.
 * Mesh data comes from the MeshFilter on the same object, looked up afresh at each call.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/reflect/FieldCodec.h"
#include "engine/render/MeshFilter.h"

namespace Engine {

std::vector<MeshRenderer*>& MeshRenderer::Renderers() {
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}

void MeshRenderer::OnEnable() { Renderers().push_back(this); }
void MeshRenderer::OnDisable() { std::erase(Renderers(), this); }

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (_materials.empty())
        _materials.push_back(std::move(material));
    else
        _materials[0] = std::move(material);
    _ownsFirst = false;
}

// The copy replaces slot 0 only; the other slots stay shared.
const std::shared_ptr<Material>& MeshRenderer::material() {
    if (_materials.empty()) _materials.push_back(nullptr);
    if (!_ownsFirst) {
        if (_materials[0]) _materials[0] = std::make_shared<Material>(*_materials[0]);
        else _materials[0] = Material::Create(nullptr);
        _ownsFirst = true;
    }
    return _materials[0];
}

MeshFilter* MeshRenderer::meshFilter() const { return gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr; }

Bounds MeshRenderer::bounds() const {
    const Transform* t = transform();
    MeshFilter* f = meshFilter();
    if (!f || !f->sharedMesh()) return Bounds{t->position(), Vector3::zero()};
    const Bounds& local = f->sharedMesh()->bounds();
    const Matrix4x4& m = t->localToWorldMatrix();
    // Starting at the box's own centre keeps the world origin out of the result.
    Bounds world{m.MultiplyPoint3x4(local.center), Vector3::zero()};
    // The eight corners, transformed: exact for the box, not the mesh.
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the signs of x, y and z: i = 5 gives +x, -y, +z.
        Vector3 c{i & 1 ? local.extents.x : -local.extents.x, i & 2 ? local.extents.y : -local.extents.y,
                  i & 4 ? local.extents.z : -local.extents.z};
        world.Encapsulate(m.MultiplyPoint3x4(local.center + c));
    }
    return world;
}

void MeshRenderer::DeclareFields(FieldList<MeshRenderer>& f) {
    f.Add("_materials", &MeshRenderer::_materials);
}

}  // namespace Engine
