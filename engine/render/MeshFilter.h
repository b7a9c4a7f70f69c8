#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Mesh.h"

namespace Engine {

// Holds the mesh that a MeshRenderer on the same object draws.
class MeshFilter : public Component {
    ENGINE_COMPONENT(MeshFilter, Component)

public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
        _mesh = std::move(mesh);
        _ownsMesh = false;
    }
    // This object's own mesh to edit: on first use a copy of the shared mesh
    // (others using it are left alone), or a new empty mesh when there is none.
    const std::shared_ptr<Mesh>& mesh();
    void SetMesh(std::shared_ptr<Mesh> mesh) {
        _mesh = std::move(mesh);
        _ownsMesh = true;
    }

protected:
    bool WantsUpdates() const override { return false; }

private:
    static void DeclareFields(FieldList<MeshFilter>& f);
    std::shared_ptr<Mesh> _mesh;
    bool _ownsMesh = false;
};

}  // namespace Engine
