#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

enum class MeshTopology { Triangles, Lines, Points };

// Geometry on the CPU with a lazily uploaded GPU copy: any change marks the
// mesh dirty and the next draw uploads it, so code may rebuild a mesh every
// frame (water, speed lines, gradients) and only pay one upload per frame.
// Triangles are clockwise when seen from their front, as the rest of the
// engine expects (left-handed, camera looking along +z).
class Mesh {
public:
    static std::shared_ptr<Mesh> Create(std::string name = "");
    // Unit shapes centred on the origin.
    static std::shared_ptr<Mesh> CreateCube(float size = 1.0f);
    static std::shared_ptr<Mesh> CreateQuad(float size = 1.0f);  // in the xy plane, facing -z
    static std::shared_ptr<Mesh> CreateSphere(float radius = 0.5f, int segments = 24);

    // A separate copy of the data (the GPU copy is made again on first draw).
    std::shared_ptr<Mesh> Clone() const;

    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    int vertexCount() const { return static_cast<int>(_vertices.size()); }
    const std::vector<Vector3>& vertices() const { return _vertices; }
    // A new vertex count resizes the other channels that are present (new
    // entries get defaults). Throws std::invalid_argument when an index of a
    // sub-mesh would point past the new vertices.
    void SetVertices(std::vector<Vector3> vertices);
    // The same, copied into the storage the mesh already has, so a mesh
    // rebuilt every frame does not touch the heap once it has its size.
    void SetVertices(std::span<const Vector3> vertices);
    const std::vector<Vector3>& normals() const { return _normals; }
    const std::vector<Vector2>& uv() const { return _uv; }
    const std::vector<Color>& colors() const { return _colors; }
    // Channels other than vertices are empty or have one entry per vertex;
    // any other length throws std::invalid_argument.
    void SetNormals(std::vector<Vector3> normals);
    void SetUVs(std::vector<Vector2> uv);
    void SetColors(std::vector<Color> colors);
    // Copying forms of the two above that reuse the channel's storage.
    void SetUVs(std::span<const Vector2> uv);
    void SetColors(std::span<const Color> colors);

    int subMeshCount() const { return static_cast<int>(_subMeshes.size()); }
    // Fewer sub-meshes drops the last ones; more adds empty ones.
    void SetSubMeshCount(int count);
    // Every sub-mesh's indices, in sub-mesh order.
    std::vector<int> triangles() const;
    const std::vector<int>& GetIndices(int subMesh = 0) const;
    MeshTopology GetTopology(int subMesh = 0) const;
    // Throws std::invalid_argument for a count that is not a multiple of 3, an
    // index outside the vertices or a negative sub-mesh; a sub-mesh past the
    // end grows the list.
    void SetTriangles(std::vector<int> triangles, int subMesh = 0, bool calculateBounds = true);
    void SetIndices(std::vector<int> indices, MeshTopology topology, int subMesh = 0, bool calculateBounds = true);
    // Copying forms of the two above that reuse the sub-mesh's storage.
    void SetTriangles(std::span<const int> triangles, int subMesh = 0, bool calculateBounds = true);
    void SetIndices(std::span<const int> indices, MeshTopology topology, int subMesh = 0, bool calculateBounds = true);

    const Bounds& bounds() const { return _bounds; }
    void SetBounds(const Bounds& b) { _bounds = b; }
    void RecalculateBounds();
    // Area-weighted face normals summed per vertex (shared vertices are smoothed,
    // split ones keep hard edges).
    void RecalculateNormals();
    // Drops all geometry. With keepVertexLayout the channels that were present
    // stay present (empty) and are filled again by the next SetVertices.
    void Clear(bool keepVertexLayout = true);

    // A mesh rewritten often gets a streaming GPU buffer.
    void MarkDynamic() { _dynamic = true; }
    bool isDynamic() const { return _dynamic; }

    // Bumped by every change; the GPU copy compares against it.
    std::uint64_t version() const { return _version; }

    // Renderer side: binds the uploaded vertex array, uploading first when the
    // data changed. False when there is no context or nothing to draw.
    bool BindForDraw();
    // First index and count of a sub-mesh in the uploaded index buffer.
    void SubMeshRange(int subMesh, int& first, int& count) const;

private:
    Mesh() = default;
    void Touch() { ++_version; }
    void CheckIndices(std::span<const int> indices) const;
    void CheckIndexList(std::span<const int> indices, MeshTopology topology, int subMesh) const;
    void CheckVertexCount(std::size_t count) const;
    void FitChannelsToVertices();
    void ReleaseGpu();

    struct SubMesh {
        std::vector<int> indices;
        MeshTopology topology = MeshTopology::Triangles;
    };
    std::string _name;
    std::vector<Vector3> _vertices;
    std::vector<Vector3> _normals;
    std::vector<Vector2> _uv;
    std::vector<Color> _colors;
    std::vector<SubMesh> _subMeshes{SubMesh{}};
    Bounds _bounds{};
    bool _dynamic = false;
    bool _keepNormals = false, _keepUv = false, _keepColors = false;
    std::uint64_t _version = 1;

    // GPU copy, valid while _epoch is the device's.
    unsigned int _vao = 0, _vbo = 0, _ibo = 0;
    std::uint64_t _epoch = 0;
    std::uint64_t _uploadedVersion = 0;
    std::size_t _vboCapacity = 0, _iboCapacity = 0;
    // What the last upload sent, kept so that a mesh rebuilt every frame
    // uploads without touching the heap once it has its size.
    std::vector<float> _uploadVertices;
    std::vector<std::uint32_t> _uploadIndices;
    int _uploads = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace Engine
