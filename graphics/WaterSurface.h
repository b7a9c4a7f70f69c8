#pragma once
#include <memory>
#include <vector>

#include "core/BehaviourBase.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Material.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "graphics/MathUtility.h"

namespace Quillmoor::Rendering {

// A rectangular grid mesh rippling under a discrete 2D wave equation: heights
// set at a node spread out, reflect at the borders (held at 0) and die out by
// `_wither` each frame. The drawn surface shows each state one frame late.
class WaterSurface : public BehaviourBase {
    ENGINE_COMPONENT(WaterSurface, BehaviourBase)
public:
    static void DeclareFields(Engine::FieldList<WaterSurface>& f);

    // Builds the grid and its mesh and puts a mesh holder and drawer on this
    // object. Runs on the first frame.
    void Setup();
    // Disturbs the water under the world point (worldPosX, worldPosZ).
    void SetY(float worldPosX, float worldPosZ, float y);
    // One wave step; runs every frame.
    void Step();

    const std::shared_ptr<Engine::Material>& material() const { return _material; }
    void SetMaterial(std::shared_ptr<Engine::Material> material) { _material = std::move(material); }
    Math::Vector2Int divideCount() const { return _divideCount; }
    void SetDivideCount(Math::Vector2Int count) { _divideCount = count; }
    float sideSizeX() const { return _sideSizeX; }
    void SetSideSizeX(float value) { _sideSizeX = value; }
    float sideSizeZ() const { return _sideSizeZ; }
    void SetSideSizeZ(float value) { _sideSizeZ = value; }
    float wither() const { return _wither; }
    void SetWither(float value) { _wither = value; }

    // Three states per node at 3 * (row * X + col) + 0 (next), + 1 (current), + 2 (previous).
    const std::vector<Engine::Vector3>& nodes() const { return _nodes; }
    const std::shared_ptr<Engine::Mesh>& mesh() const { return _mesh; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Engine::Material> _material;
    std::vector<Engine::Vector3> _nodes;
    Math::Vector2Int _divideCount{2, 2};
    float _sideSizeX = 1.0f;
    float _sideSizeZ = 1.0f;
    float _wither = 1.0f;
    std::vector<Engine::Vector3> _vertices;
    std::vector<Engine::Vector2> _texCoords;
    std::vector<int> _indices;
    std::vector<Engine::Color> _colors;
    std::shared_ptr<Engine::Mesh> _mesh;
    Engine::Ref<Engine::MeshFilter> _meshFilter;
    Engine::Ref<Engine::MeshRenderer> _meshRenderer;
};

}  // namespace Quillmoor::Rendering
