/*
 * Simulates ripples on a grid of nodes and writes the heights into a mesh. Setup sizes the node,
 * vertex and index arrays from the divide count, and until it has made a mesh Step does nothing.
 * Step works out the next heights from the current and previous ones, sends the current state to
 * the mesh, then shifts the three states along. SetY and the keyboard disturb the previous state,
 * so their effect comes out of the following step.
 */
#include "graphics/WaterSurface.h"

#include <cmath>
#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace Quillmoor::Rendering {

using Engine::Vector3;

void WaterSurface::Start() { Setup(); }

void WaterSurface::Update() { Step(); }

void WaterSurface::OnDestroy() {
    // The filter lets go of its mesh just when it still shows this one; a mesh put there by other
    // code stays.
    if (_meshFilter && _meshFilter->sharedMesh() == _mesh) _meshFilter->SetSharedMesh(nullptr);
    _mesh.reset();
}

void WaterSurface::Setup() {
    const int X = _divideCount.x, Y = _divideCount.y;
    // The rest positions divide by X - 1 and Y - 1.
    if (X < 2 || Y < 2) {
        Engine::Log::Error("WaterSurface needs at least 2 x 2 nodes, got {} x {}", X, Y);
        return;
    }
    const std::size_t count = static_cast<std::size_t>(X) * static_cast<std::size_t>(Y);
    // The side sizes are half extents. With 5 columns and a size of 1 the step is 1 / (4 / 2) =
    // 0.5, so x runs 1, 0.5, 0, -0.5, -1 as the column rises.
    const float stepX = _sideSizeX / ((X - 1) / 2.0f);
    const float stepZ = _sideSizeZ / ((Y - 1) / 2.0f);

    _nodes.assign(count * 3, Vector3::zero());
    _texCoords.assign(count, Engine::Vector2::zero());
    for (int row = 0; row < Y; ++row) {
        for (int col = 0; col < X; ++col) {
            const std::size_t n = static_cast<std::size_t>(row * X + col);
            const Vector3 rest(_sideSizeX - stepX * col, 0.0f, _sideSizeZ - stepZ * row);
            _nodes[n * 3 + 0] = rest;
            _nodes[n * 3 + 1] = rest;
            _nodes[n * 3 + 2] = rest;
            _texCoords[n] = {static_cast<float>(col) / static_cast<float>(X - 1),
                             static_cast<float>(row) / static_cast<float>(Y - 1)};
        }
    }
    _vertices.assign(count, Vector3::zero());
    _colors.assign(count, Engine::Color::white());

    _indices.clear();
    _indices.reserve(static_cast<std::size_t>((2 * X - 2) * (Y - 1) * 3));
    for (int j = 0; j < Y - 1; ++j) {
        const int r0 = j * X, r1 = (j + 1) * X;
        for (int m = 0; m < X - 1; ++m) {
            // The two triangles of a cell share the edge between r0 + m + 1 and r1 + m and run
            // round in the same sense, so they face the same way.
            _indices.insert(_indices.end(), {r0 + m + 1, r0 + m, r1 + m});
            _indices.insert(_indices.end(), {r1 + m + 1, r0 + m + 1, r1 + m});
        }
    }

    if (_meshFilter && _meshFilter->sharedMesh() == _mesh) _meshFilter->SetSharedMesh(nullptr);
    _mesh = Engine::Mesh::Create("WaterSurface");
    _mesh->SetVertices(_vertices);
    _mesh->SetTriangles(_indices);
    _mesh->SetColors(_colors);
    _mesh->SetUVs(_texCoords);
    _mesh->MarkDynamic();
    _mesh->RecalculateBounds();

    if (!_meshFilter) _meshFilter = gameObject()->AddComponent<Engine::MeshFilter>();
    if (!_meshRenderer) _meshRenderer = gameObject()->AddComponent<Engine::MeshRenderer>();
    _meshFilter->SetSharedMesh(_mesh);
    _meshRenderer->SetSharedMaterial(_material);
}

void WaterSurface::Step() {
    if (!_mesh) return;
    // The node array has the size of the counts Setup saw, so a changed divide count needs a new
    // Setup before the next step.
    const int X = _divideCount.x, Y = _divideCount.y;
    auto current = [&](int row, int col) {
        if (row < 0 || row >= Y || col < 0 || col >= X) return 0.0f;
        return _nodes[static_cast<std::size_t>(row * X + col) * 3 + 1].y;
    };
    for (int row = 0; row < Y; ++row) {
        for (int col = 0; col < X; ++col) {
            const std::size_t n = static_cast<std::size_t>(row * X + col) * 3;
            const float sum = current(row - 1, col) + current(row, col - 1) + current(row, col + 1) + current(row + 1, col);
            // Slot 0 is written while slots 1 and 2 are read, so the order of the nodes does not
            // matter. With _wither at 1 and no previous heights, a lone current height of 1 gives
            // 0.5 at each direct neighbour and 0 at its own node.
            _nodes[n].y = (sum * 0.5f - _nodes[n + 2].y) * _wither;
        }
    }
    for (std::size_t i = 0; i < _vertices.size(); ++i) _vertices[i] = _nodes[i * 3 + 1];
    _mesh->SetVertices(_vertices);
    _mesh->RecalculateNormals();
    for (std::size_t i = 0; i < _vertices.size(); ++i) {
        // Previous takes the current state before current takes the next; the other way round both
        // would hold the same state.
        _nodes[i * 3 + 2] = _nodes[i * 3 + 1];
        _nodes[i * 3 + 1] = _nodes[i * 3];
    }
    // A disturbance from the keyboard, for trying the water out by hand.
    if (Engine::Input::GetKey(Engine::KeyCode::LeftShift)) {
        const int row = Engine::Random::Range(0, Y);
        const int col = Engine::Random::Range(0, X);
        _nodes[static_cast<std::size_t>(row * X + col) * 3 + 2].y = 0.01f;
    }
}

void WaterSurface::SetY(float worldPosX, float worldPosZ, float y) {
    const int X = _divideCount.x, Y = _divideCount.y;
    // A direction, so the object's own position is not taken off.
    const Vector3 local = transform()->InverseTransformVector(Vector3(worldPosX, 0.0f, worldPosZ));
    const int K = static_cast<int>(std::floor((local.x + _sideSizeX) / _sideSizeX * X * 0.5f));
    const int L = static_cast<int>(std::floor((local.z + _sideSizeZ) / _sideSizeZ * Y * 0.5f));
    Engine::Log::Info("{0},{1}", K, Y - L);
    const long long index = static_cast<long long>(Y - L) * X * 3 + static_cast<long long>(K) * 3 + 2;
    // Before Setup the array is empty and the call ends here. At local z = -_sideSizeZ, L is 0,
    // and row Y lies one past the last, so with K at 0 or more the point is dropped too.
    if (index < 0 || index >= static_cast<long long>(_nodes.size())) return;
    _nodes[static_cast<std::size_t>(index)].y = y;
}

void WaterSurface::DeclareFields(Engine::FieldList<WaterSurface>& f) {
    f.Add("_material", &WaterSurface::_material)
        .Add("_divideCount", &WaterSurface::_divideCount)
        .Add("_sideSizeX", &WaterSurface::_sideSizeX)
        .Add("_sideSizeZ", &WaterSurface::_sideSizeZ)
        .Add("_wither", &WaterSurface::_wither);
}

}  // namespace Quillmoor::Rendering
