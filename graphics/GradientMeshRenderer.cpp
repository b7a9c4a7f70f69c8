/*
 * Turns two gradients into a coloured grid mesh and hands it to the object's mesh filter. Update
 * compares the present gradients and blend mode with the copies taken at the last build, and calls
 * GenerateMesh only on a difference. GenerateMesh expands each gradient's keys with
 * GenerateColorKeyList and mixes them per vertex with Blend. These three static steps use no
 * component state, so they also work without an instance.
 */
#include "graphics/GradientMeshRenderer.h"

#include <cstddef>
#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace Quillmoor::Rendering {

using Engine::Color;

namespace {

// A single white key is enough: GenerateColorKeyList closes it at 1, which gives two columns, and
// white leaves the other gradient's colours unchanged under Multiply.
const Gradient& DefaultHorizontalGradient() {
    static const Gradient gradient = [] {
        Gradient g;
        g.SetKeys({{Color::white(), 0.0f}}, {{1.0f, 0.0f}});
        return g;
    }();
    return gradient;
}

}  // namespace

void GradientMeshRenderer::Awake() {
    BehaviourBase::Awake();
    FindComponents();
}

void GradientMeshRenderer::FindComponents() {
    _myMeshFilter = gameObject()->GetComponent<Engine::MeshFilter>();
    _myMeshRenderer = gameObject()->GetComponent<Engine::MeshRenderer>();
}

void GradientMeshRenderer::Update() {
    // Looks again each frame while either component is absent, so one added after Awake is still
    // picked up.
    if (!_myMeshFilter || !_myMeshRenderer) FindComponents();
    if (_myMeshRenderer && !_myMeshRenderer->sharedMaterial()) {
        auto material = Engine::Material::Create(Engine::Shader::Find(kDefaultShaderName));
        material->SetName(std::string(kDefaultMaterialName));
        _myMeshRenderer->SetSharedMaterial(std::move(material));
    }
    // Building the mesh every frame would allocate a new one per frame for a
    // picture that rarely changes.
    if (!_generated || _blendMode != _generatedBlendMode || _verticalGradient != _generatedVertical ||
        _holizontalGradient != _generatedHorizontal) {
        // An empty result counts as generated too: with no colour keys in one gradient, _mesh
        // becomes null and is not tried again until an input changes.
        _mesh = GenerateMesh(_blendMode, &_verticalGradient, &_holizontalGradient, kDefaultPivot);
        _generated = true;
        _generatedBlendMode = _blendMode;
        _generatedVertical = _verticalGradient;
        _generatedHorizontal = _holizontalGradient;
    }
    // Kept outside the rebuild so that a filter found later, or one whose mesh was swapped, still
    // receives the current mesh.
    if (_myMeshFilter && _myMeshFilter->sharedMesh() != _mesh) _myMeshFilter->SetSharedMesh(_mesh);
}

std::shared_ptr<Engine::Mesh> GradientMeshRenderer::GenerateMesh(BlendMode blendMode, const Gradient* verticalGradient,
                                                                 const Gradient* horizontalGradient,
                                                                 Engine::Vector3 pivot) {
    if (!verticalGradient || !horizontalGradient) return nullptr;
    if (verticalGradient->colorKeys().empty() || horizontalGradient->colorKeys().empty()) return nullptr;
    const std::vector<GradientColorKey> V = GenerateColorKeyList(*verticalGradient);
    const std::vector<GradientColorKey> H = GenerateColorKeyList(*horizontalGradient);
    // Both counts are at least 2, because a lone key cannot sit at both 0 and 1 and so gains a
    // partner. The grid therefore has at least one cell.
    const int nv = static_cast<int>(V.size()), nh = static_cast<int>(H.size());

    std::vector<Engine::Vector3> vertices;
    std::vector<Color> colors;
    vertices.reserve(static_cast<std::size_t>(nh * nv));
    colors.reserve(static_cast<std::size_t>(nh * nv));
    // Vertices are stored column by column, so column i, row k lies at index i * nv + k. The
    // triangle loop below relies on this order.
    for (const GradientColorKey& h : H) {
        for (const GradientColorKey& v : V) {
            vertices.emplace_back(h.time - pivot.x, v.time - pivot.y, -pivot.z);
            colors.push_back(Blend(blendMode, v.color, h.color));
        }
    }
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>((nh - 1) * (nv - 1) * 6));
    for (int i = 0; i < nh - 1; ++i) {
        for (int k = 0; k < nv - 1; ++k) {
            // c is the cell's lower corner in column i and b its neighbour in the next column.
            // With nv = 3, i = 0, k = 1 they are 1 and 4, giving triangles 1, 2, 4 and 2, 5, 4.
            // Both wind the same way; reversing one would turn its normal round.
            const int c = i * nv + k, b = (i + 1) * nv + k;
            triangles.insert(triangles.end(), {c, c + 1, b, c + 1, b + 1, b});
        }
    }
    auto mesh = Engine::Mesh::Create("Gradient");
    mesh->SetVertices(std::move(vertices));
    mesh->SetColors(std::move(colors));
    mesh->SetTriangles(std::move(triangles), 0);
    // Needs the vertices and triangles in place, as the normals are worked out from them.
    mesh->RecalculateNormals();
    return mesh;
}

std::shared_ptr<Engine::Mesh> GradientMeshRenderer::GenerateVerticalGradientMesh(const Gradient* verticalGradient) {
    return GenerateMesh(BlendMode::Multiply, verticalGradient, &DefaultHorizontalGradient(), kDefaultPivot);
}

std::vector<GradientColorKey> GradientMeshRenderer::GenerateColorKeyList(const Gradient& gradient) {
    std::vector<GradientColorKey> keys = gradient.colorKeys();
    if (keys.empty()) return keys;
    // Evaluate holds the end key's colour outside the keys, so a first key at 0.3 gains a twin at
    // 0 and the strip between them is flat.
    if (!Engine::Mathf::Approximately(keys.front().time, 0.0f)) keys.insert(keys.begin(), {gradient.Evaluate(0.0f), 0.0f});
    if (!Engine::Mathf::Approximately(keys.back().time, 1.0f)) keys.push_back({gradient.Evaluate(1.0f), 1.0f});
    if (gradient.mode() != GradientMode::Fixed) return keys;

    // Each key's colour holds up to its time, so the next colour starts there.
    std::vector<GradientColorKey> stepped;
    // Every key but the last adds two entries. Fixed keys red at 0.5 and blue at 1 are first
    // closed with red at 0, then become red 0, red 0, red 0.5, blue 0.5, blue 1: five entries from
    // three keys. Entries sharing a time form cells of no width, which is where the colour jumps.
    stepped.reserve(keys.size() * 2 - 1);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        stepped.push_back(keys[i]);
        if (i + 1 < keys.size()) stepped.push_back({keys[i + 1].color, keys[i].time});
    }
    return stepped;
}

Color GradientMeshRenderer::Blend(BlendMode brendMode, Color holizontalColor, Color verticalColor) {
    switch (brendMode) {
        case BlendMode::Add:
            return {Engine::Mathf::Clamp01(holizontalColor.r + verticalColor.r),
                    Engine::Mathf::Clamp01(holizontalColor.g + verticalColor.g),
                    Engine::Mathf::Clamp01(holizontalColor.b + verticalColor.b), 1.0f};
        case BlendMode::Multiply:
            return {holizontalColor.r * verticalColor.r, holizontalColor.g * verticalColor.g,
                    holizontalColor.b * verticalColor.b, holizontalColor.a * verticalColor.a};
    }
    // Reached only by a value outside the enum, such as one cast from an integer, since both
    // enumerators return above.
    throw std::logic_error("unknown gradient blend mode " + std::to_string(static_cast<int>(brendMode)));
}

// Only the inputs are declared. The mesh and the copies it is compared with are left out, because
// Update can build them again from these three.
void GradientMeshRenderer::DeclareFields(Engine::FieldList<GradientMeshRenderer>& f) {
    f.Add("_verticalGradient", &GradientMeshRenderer::_verticalGradient)
        .Add("_holizontalGradient", &GradientMeshRenderer::_holizontalGradient)
        .Add("_blendMode", &GradientMeshRenderer::_blendMode);
}

}  // namespace Quillmoor::Rendering
