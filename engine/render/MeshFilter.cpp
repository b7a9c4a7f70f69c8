/*
 * Gives an object a private mesh on the first call to mesh(), then hands that same one back.
 */
#include "engine/render/MeshFilter.h"

#include "engine/reflect/FieldCodec.h"

namespace Engine {

const std::shared_ptr<Mesh>& MeshFilter::mesh() {
    if (!_ownsMesh) {
        if (_mesh) {
            _mesh = _mesh->Clone();
            _mesh->SetName(_mesh->name() + " Instance");
        } else {
            _mesh = Mesh::Create(gameObject() ? gameObject()->name() + " Instance" : "Mesh");
        }
        // SetSharedMesh clears this, so the next call copies again.
        _ownsMesh = true;
    }
    return _mesh;
}

void MeshFilter::DeclareFields(FieldList<MeshFilter>& f) {
    f.Add("_mesh", &MeshFilter::_mesh);
}

}  // namespace Engine
