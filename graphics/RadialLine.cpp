#include "graphics/RadialLine.h"

#include <cmath>
#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"

namespace Vornik {

using Engine::Vector2;
using Engine::Vector3;

namespace {

// Zero when the two are parallel, positive when b lies counterclockwise of a with y pointing up.
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

// Turns about the axis pointing out of the screen towards the viewer, so a
// positive angle turns clockwise on screen.
Vector2 TurnAboutBackAxis(Vector2 v, float degrees) {
    // Up, (0, 1), turned by 90 degrees becomes (1, 0), which is right.
    const float a = degrees * Engine::Mathf::Deg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.y * s, v.y * c - v.x * s};
}

}  // namespace

RadialLine::RadialLine() { _spikes.reserve(kSpikeCapacity); }

void RadialLine::OnDestroy() {
    // The filter is cleared only while it still holds this mesh, so a mesh set by someone else
    // stays in place.
    if (_meshFilter && _meshFilter->sharedMesh() == _mesh) _meshFilter->SetSharedMesh(nullptr);
    _mesh.reset();
}

void RadialLine::Setup() {
    auto* object = gameObject();
    _meshFilter = object->GetComponent<Engine::MeshFilter>();
    if (!_meshFilter) _meshFilter = object->AddComponent<Engine::MeshFilter>();
    _meshRenderer = object->GetComponent<Engine::MeshRenderer>();
    if (!_meshRenderer) {
        _meshRenderer = object->AddComponent<Engine::MeshRenderer>();
        // Drawn only while the lines play.
        _meshRenderer->SetEnabled(false);
    }
    // A copy placed from a template has no way to name the scene's camera.
    if (!_camera) _camera = Engine::Camera::main();
    // SetMaterial only stores its argument, so a material given after this point does not reach
    // the renderer by itself.
    _meshRenderer->SetSharedMaterial(_material);

    _mesh = Engine::Mesh::Create(kMeshName);
    // Rebuilt on every update of a shrink.
    _mesh->MarkDynamic();
    _meshFilter->SetSharedMesh(_mesh);

    _vertices.assign(static_cast<std::size_t>(3 * (_spikeCount > 0 ? _spikeCount : 0)), Vector3::zero());
    _indices.reserve(_vertices.size());
}

void RadialLine::CreateSpikes() {
    if (_spikeCount == 0) return;
    _spikes.clear();
    if (!_camera || !_targetTransform) return;

    _centerViewportPosition = _camera->WorldToViewportPoint(_targetTransform->position());
    _centerViewportPosition.z = _camera->nearClipPlane();
    const Vector2 center(_centerViewportPosition.x, _centerViewportPosition.y);

    const float sector = 360.0f / static_cast<float>(_spikeCount);
    for (int i = 0; i < _spikeCount; ++i) {
        // The draw order is part of a seeded run's repeatability, and every
        // line takes its three draws: whether it reaches the border rests on
        // the maths library's sines and on the camera, and must not shift what
        // the shared generator gives the game next.
        const float radius = Engine::Random::Range(_centerRadiusMin, _centerRadiusMax);
        const float middle = sector * static_cast<float>(i);
        const float angle = Engine::Random::Range(middle - sector / 2.0f, middle + sector / 2.0f);
        const float width = Engine::Random::Range(_spikeWidthMin, _spikeWidthMax);
        const float rad = angle * Engine::Mathf::Deg2Rad;
        const Vector2 dir(std::sin(rad), std::cos(rad));
        const Ray2D ray(center + dir * radius, dir);

        float distance = 0.0f;
        if (!TryHitRayToViewportEdge(ray, distance)) continue;
        Spike spike;
        spike.ray = ray;
        spike.length = distance;
        spike.width = width;
        _spikes.push_back(spike);
    }
}

void RadialLine::UpdateMesh(float weight) {
    if (!_mesh || !_camera) return;
    const std::size_t needed = _spikes.size() * 3;
    if (_vertices.size() < needed) _vertices.assign(needed, Vector3::zero());
    if (_indices.capacity() < needed) _indices.reserve(needed);

    const float w = Engine::Mathf::Clamp01(weight);
    // The camera's matrices once for the whole mesh, not for each corner.
    const Engine::Camera::ViewportUnprojection unprojection = _camera->viewportUnprojection();
    auto toWorld = [&](Vector2 viewport) {
        return unprojection.ToWorld(Vector3(viewport.x, viewport.y, _centerViewportPosition.z));
    };
    int drawn = 0;
    for (const Spike& spike : _spikes) {
        const Vector2 tip = spike.ray.GetPoint(spike.length);
        const Vector2 base = tip + (spike.ray.origin - tip) * w;
        const Ray2D left(base, TurnAboutBackAxis(spike.ray.direction, -spike.width / 2.0f));
        const Ray2D right(base, TurnAboutBackAxis(spike.ray.direction, spike.width / 2.0f));
        float leftDistance = 0.0f, rightDistance = 0.0f;
        if (!TryHitRayToViewportEdge(left, leftDistance) || !TryHitRayToViewportEdge(right, rightDistance)) continue;
        const std::size_t v = static_cast<std::size_t>(drawn) * 3;
        _vertices[v] = toWorld(base);
        _vertices[v + 1] = toWorld(left.GetPoint(leftDistance));
        _vertices[v + 2] = toWorld(right.GetPoint(rightDistance));
        ++drawn;
    }

    // Nothing drawn now nor before: the empty mesh stands as it is.
    if (drawn == 0 && _indices.empty()) return;
    _indices.resize(static_cast<std::size_t>(drawn) * 3);
    for (std::size_t i = 0; i < _indices.size(); ++i) _indices[i] = static_cast<int>(i);

    // Copied into the mesh's own storage: the shrink rebuilds it every frame.
    _mesh->Clear(true);
    _mesh->SetVertices(std::span<const Vector3>(_vertices));
    _mesh->SetTriangles(std::span<const int>(_indices), 0, false);
    _mesh->RecalculateNormals();
    _mesh->RecalculateBounds();
    // The wedges lie flat on the near plane, where rounding would cull a box
    // of no depth; let the box reach a little in front of and behind it.
    Engine::Bounds bounds = _mesh->bounds();
    bounds.Expand(_camera->nearClipPlane());
    _mesh->SetBounds(bounds);
}

void RadialLine::Play(float duration) {
    // A tween still running would go on writing its own weight into the same mesh.
    if (_tweener) _tweener.Kill();
    if (_meshRenderer) _meshRenderer->SetEnabled(true);
    // InQuad starts slowly: halfway through the duration the weight is still 0.75. The callbacks
    // capture `this`, hence the link to the owning object.
    _tweener = Engine::Tweens::To([this](float value) { UpdateMesh(value); }, 1.0f, 0.0f, duration)
                   .SetEase(Engine::Ease::InQuad)
                   .SetLink(gameObject())
                   .OnComplete([this] {
                       if (_meshRenderer) _meshRenderer->SetEnabled(false);
                   });
}

bool RadialLine::TryHitRayToViewportEdge(const Ray2D& ray, float& distance) {
    bool hitVertical = false, hitHorizontal = false;
    float vertical = 0.0f, horizontal = 0.0f;
    // The sign of each component picks the border the ray is heading for; a ray straight up or
    // down tests no vertical border.
    if (ray.direction.x < 0.0f) hitVertical = TryHitRayToLineSegment(ray, {0.0f, -0.1f}, {0.0f, 1.1f}, vertical);
    else if (ray.direction.x > 0.0f) hitVertical = TryHitRayToLineSegment(ray, {1.0f, 1.1f}, {1.0f, -0.1f}, vertical);
    if (ray.direction.y > 0.0f) hitHorizontal = TryHitRayToLineSegment(ray, {-0.1f, 1.0f}, {1.1f, 1.0f}, horizontal);
    else if (ray.direction.y < 0.0f) hitHorizontal = TryHitRayToLineSegment(ray, {1.1f, 0.0f}, {-0.1f, 0.0f}, horizontal);
    // A miss leaves its distance at 0, so the larger value is the one that hit. From (0.5, 0.5)
    // along (0.6, 0.8) the right border is missed and the top is met at 0.625.
    distance = Engine::Mathf::Max(vertical, horizontal);
    return hitVertical || hitHorizontal;
}

bool RadialLine::TryHitRayToLineSegment(const Ray2D& ray, Vector2 start, Vector2 end, float& distance) {
    distance = 0.0f;
    const Vector2 s = (end - start).normalized();
    const Vector2 d = ray.direction;
    // Solves origin + d * t = start + s * u by cross products. As d and s are unit vectors, t and
    // u are lengths in viewport units.
    const float den = Cross(d, s);
    if (Engine::Mathf::Approximately(den, 0.0f)) return false;
    const Vector2 w = start - ray.origin;
    const float t = Cross(w, s) / den;
    const float u = Cross(w, d) / den;
    if (t > 0.0f && t <= 1.0f && u > 0.0f && u <= 1.0f) {
        distance = t;
        return true;
    }
    return false;
}

void RadialLine::DeclareFields(Engine::FieldList<RadialLine>& f) {
    f.Add("_targetTransform", &RadialLine::_targetTransform)
        .Add("_camera", &RadialLine::_camera)
        .Add("_spikeCount", &RadialLine::_spikeCount)
        .Add("_spikeWidthMin", &RadialLine::_spikeWidthMin)
        .Add("_spikeWidthMax", &RadialLine::_spikeWidthMax)
        .Add("_centerRadiusMin", &RadialLine::_centerRadiusMin)
        .Add("_centerRadiusMax", &RadialLine::_centerRadiusMax)
        .Add("_material", &RadialLine::_material)
        .Add("_meshFilter", &RadialLine::_meshFilter)
        .Add("_meshRenderer", &RadialLine::_meshRenderer);
}

}  // namespace Vornik
