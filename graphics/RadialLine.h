#pragma once

#include <memory>
#include <vector>

#include "core/BehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"

namespace Vornik {

// A half-line in viewport space: an origin and a unit direction.
struct Ray2D {
    Engine::Vector2 origin;
    Engine::Vector2 direction{0.0f, 1.0f};

    Ray2D() = default;
    Ray2D(Engine::Vector2 o, Engine::Vector2 d) : origin(o), direction(d.normalized()) {}
    Engine::Vector2 GetPoint(float distance) const { return origin + direction * distance; }
};

// A burst of thin wedges radiating from a target out to the edges of the
// camera's view, which then shrink into the edges and vanish. The geometry is
// worked out in viewport space and written as world positions on the near
// plane, so the object carrying this must sit at the world origin unrotated
// and unscaled.
class RadialLine : public Quillmoor::BehaviourBase {
    ENGINE_COMPONENT(RadialLine, Quillmoor::BehaviourBase)
public:
    class Spike {
    public:
        Ray2D ray;            // centre line, starting at the inner end
        float length = 0.0f;  // from the inner end to the view's border
        float width = 0.0f;   // wedge angle in degrees
    };

    static void DeclareFields(Engine::FieldList<RadialLine>& f);

    static constexpr int kSpikeCapacity = 360;
    static constexpr const char* kMeshName = "RadialEffectLineMesh";

    RadialLine();

    Engine::Transform* TargetTransform() const { return _targetTransform.get(); }
    void SetTargetTransform(Engine::Transform* target) { _targetTransform = target; }
    Engine::MeshRenderer* MeshRenderer() const { return _meshRenderer.get(); }
    void SetMeshRenderer(Engine::MeshRenderer* renderer) { _meshRenderer = renderer; }

    Engine::Camera* camera() const { return _camera.get(); }
    void SetCamera(Engine::Camera* camera) { _camera = camera; }
    int spikeCount() const { return _spikeCount; }
    void SetSpikeCount(int count) { _spikeCount = count; }
    float spikeWidthMin() const { return _spikeWidthMin; }
    void SetSpikeWidthMin(float degrees) { _spikeWidthMin = degrees; }
    float spikeWidthMax() const { return _spikeWidthMax; }
    void SetSpikeWidthMax(float degrees) { _spikeWidthMax = degrees; }
    float centerRadiusMin() const { return _centerRadiusMin; }
    void SetCenterRadiusMin(float radius) { _centerRadiusMin = radius; }
    float centerRadiusMax() const { return _centerRadiusMax; }
    void SetCenterRadiusMax(float radius) { _centerRadiusMax = radius; }
    const std::shared_ptr<Engine::Material>& material() const { return _material; }
    void SetMaterial(std::shared_ptr<Engine::Material> material) { _material = std::move(material); }

    const std::shared_ptr<Engine::Mesh>& mesh() const { return _mesh; }
    const std::vector<Spike>& spikes() const { return _spikes; }
    const std::vector<Engine::Vector3>& vertices() const { return _vertices; }
    Engine::Vector3 centerViewportPosition() const { return _centerViewportPosition; }
    Engine::Tween tweener() const { return _tweener; }

    // Once, before anything else: the mesh components, the mesh and the vertex buffer.
    void Setup();
    // A new random set of lines around the current target.
    void CreateSpikes();
    // Rebuilds the mesh with the lines shrunk to `weight` (1: full, 0: gone).
    void UpdateMesh(float weight);
    // Shows the lines and shrinks them away over `duration` seconds.
    void Play(float duration);

    // Where the ray leaves the view, through the farther of the vertical and
    // horizontal border lines it crosses, so a line near a corner covers it.
    static bool TryHitRayToViewportEdge(const Ray2D& ray, float& distance);
    // Both the distance along the ray and along the segment are limited to 1.
    static bool TryHitRayToLineSegment(const Ray2D& ray, Engine::Vector2 start, Engine::Vector2 end, float& distance);

protected:
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Transform> _targetTransform;
    Engine::Ref<Engine::Camera> _camera;
    int _spikeCount = 0;
    float _spikeWidthMin = 5.0f;
    float _spikeWidthMax = 5.0f;
    float _centerRadiusMin = 0.0f;
    float _centerRadiusMax = 0.0f;
    std::shared_ptr<Engine::Material> _material;
    std::shared_ptr<Engine::Mesh> _mesh;
    Engine::Ref<Engine::MeshFilter> _meshFilter;
    Engine::Ref<Engine::MeshRenderer> _meshRenderer;
    std::vector<Spike> _spikes;
    Engine::Vector3 _centerViewportPosition;
    std::vector<Engine::Vector3> _vertices;
    std::vector<int> _indices;
    Engine::Tween _tweener;
};

}  // namespace Vornik
