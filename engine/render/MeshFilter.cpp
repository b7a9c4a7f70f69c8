#include "engine/render/MeshFilter.h"

namespace Engine {

const std::shared_ptr<Mesh>& MeshFilter::mesh() {
    if (!_mesh) _mesh = Mesh::Create(gameObject() ? gameObject()->name() + " Instance" : "Mesh");
    return _mesh;
}

}  // namespace Engine
