#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace Engine {

// Holds the mesh that a MeshRenderer on the same object draws.
class MeshFilter : public Component {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
    // The mesh to edit; made (empty) when there is none yet.
    const std::shared_ptr<Mesh>& mesh();
    void SetMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }

protected:
    bool WantsUpdates() const override { return false; }

private:
    std::shared_ptr<Mesh> _mesh;
};

}  // namespace Engine
