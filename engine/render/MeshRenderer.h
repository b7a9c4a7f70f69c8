#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Bounds.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Material.h"

namespace Engine {

class MeshFilter;

// Draws the MeshFilter's mesh on the same object: sub-mesh i with material i
// (sub-meshes without a material are not drawn). Only enabled renderers on
// active objects whose layer is in a camera's culling mask are drawn.
class MeshRenderer : public Behaviour {
    ENGINE_COMPONENT(MeshRenderer, Behaviour)

public:
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) { _materials = std::move(materials); }
    // The first material (empty when there is none).
    std::shared_ptr<Material> sharedMaterial() const { return _materials.empty() ? nullptr : _materials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy of its first material, made on first use, so
    // that changing it leaves other renderers alone.
    const std::shared_ptr<Material>& material();
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }

    // The mesh's bounds in world space (empty box at the object without a mesh).
    Bounds bounds() const;
    MeshFilter* meshFilter() const;

    // Enabled renderers on active objects, in the order they were enabled.
    static const std::vector<MeshRenderer*>& activeRenderers() { return Renderers(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdates() const override { return false; }

private:
    static void DeclareFields(FieldList<MeshRenderer>& f);
    static std::vector<MeshRenderer*>& Renderers();
    std::vector<std::shared_ptr<Material>> _materials;
    bool _ownsFirst = false;
};

}  // namespace Engine
