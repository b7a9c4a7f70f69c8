/*
 * Holds vertex channels and sub-mesh index lists on the CPU and copies them into GL buffers when
 * the mesh is drawn. The setters validate before they change anything, so each index stays below
 * the vertex count; vertices therefore have to be set before normals, UVs, colours and indices.
 * BindForDraw compares the context epoch and the version with those of the last upload, and
 * uploads only when one differs. The shape builders go through the same setters.
 */
#include "engine/render/Mesh.h"

#include "engine/render/GlApi.h"

#include <cmath>
#include <stdexcept>

#include "engine/math/Mathf.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine {

namespace {
// Must equal the sum of sizes[] in BindForDraw: 3 + 3 + 2 + 4 = 12 floats, a stride of 48 bytes.
constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4

// An empty channel means the mesh has none, and it stays empty unless keep is set. Otherwise it is
// cut or padded to count: 4 normals on a mesh grown to 6 vertices gain two copies of fill.
template <class T> void FitChannel(std::vector<T>& channel, bool keep, std::size_t count, const T& fill) {
    if (channel.empty() && !keep) return;
    channel.resize(count, fill);
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Create(std::string name) {
    std::shared_ptr<Mesh> m(new Mesh());
    m->_name = std::move(name);
    return m;
}

// The GL names and epoch are not copied: with shared names, both destructors would delete the same
// buffers.
std::shared_ptr<Mesh> Mesh::Clone() const {
    std::shared_ptr<Mesh> m(new Mesh());
    m->_name = _name;
    m->_vertices = _vertices;
    m->_normals = _normals;
    m->_uv = _uv;
    m->_colors = _colors;
    m->_subMeshes = _subMeshes;
    m->_bounds = _bounds;
    m->_dynamic = _dynamic;
    m->_keepNormals = _keepNormals;
    m->_keepUv = _keepUv;
    m->_keepColors = _keepColors;
    return m;
}

Mesh::~Mesh() { ReleaseGpu(); }

// Deletes the names only in the context they were made in; in a later one the same numbers may
// belong to other objects. The fields are reset either way, so a later BindForDraw generates new
// names.
void Mesh::ReleaseGpu() {
    if (_epoch != 0 && _epoch == GraphicsDevice::epoch() && GraphicsDevice::available()) {
        if (_vao) glDeleteVertexArrays(1, &_vao);
        if (_vbo) glDeleteBuffers(1, &_vbo);
        if (_ibo) glDeleteBuffers(1, &_ibo);
    }
    _vao = _vbo = _ibo = 0;
    _epoch = 0;
    _uploadedVersion = 0;
    _vboCapacity = _iboCapacity = 0;
    _uploadVertices = {};
    _uploadIndices = {};
    _uploads = 0;
}

void Mesh::CheckIndices(std::span<const int> indices) const {
    const int n = vertexCount();
    for (int i : indices)
        if (i < 0 || i >= n)
            throw std::invalid_argument("Mesh '" + _name + "': index " + std::to_string(i) + " is outside the " +
                                        std::to_string(n) + " vertices");
}

// Called before the vertices are replaced, so a throw leaves the mesh as it was. An index of 7
// needs at least 8 vertices; to go below that, clear or replace the index lists first.
void Mesh::CheckVertexCount(std::size_t count) const {
    const int n = static_cast<int>(count);
    for (const SubMesh& s : _subMeshes)
        for (int i : s.indices)
            if (i >= n)
                throw std::invalid_argument("Mesh '" + _name + "': " + std::to_string(n) +
                                            " vertices are fewer than the indices use");
}

void Mesh::FitChannelsToVertices() {
    FitChannel(_normals, _keepNormals, _vertices.size(), Vector3::zero());
    FitChannel(_uv, _keepUv, _vertices.size(), Vector2::zero());
    FitChannel(_colors, _keepColors, _vertices.size(), Color::white());
    Touch();
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    CheckVertexCount(vertices.size());
    _vertices = std::move(vertices);
    FitChannelsToVertices();
}

void Mesh::SetVertices(std::span<const Vector3> vertices) {
    CheckVertexCount(vertices.size());
    _vertices.assign(vertices.begin(), vertices.end());
    FitChannelsToVertices();
}

// An empty list removes the channel; any other size must equal the current vertex count. SetUVs
// and SetColors follow the same rule.
void Mesh::SetNormals(std::vector<Vector3> normals) {
    if (!normals.empty() && normals.size() != _vertices.size())
        throw std::invalid_argument("Mesh '" + _name + "': normals must match the vertex count");
    _normals = std::move(normals);
    Touch();
}

void Mesh::SetUVs(std::vector<Vector2> uv) {
    if (!uv.empty() && uv.size() != _vertices.size())
        throw std::invalid_argument("Mesh '" + _name + "': uvs must match the vertex count");
    _uv = std::move(uv);
    Touch();
}

void Mesh::SetColors(std::vector<Color> colors) {
    if (!colors.empty() && colors.size() != _vertices.size())
        throw std::invalid_argument("Mesh '" + _name + "': colours must match the vertex count");
    _colors = std::move(colors);
    Touch();
}

void Mesh::SetUVs(std::span<const Vector2> uv) {
    if (!uv.empty() && uv.size() != _vertices.size())
        throw std::invalid_argument("Mesh '" + _name + "': uvs must match the vertex count");
    _uv.assign(uv.begin(), uv.end());
    Touch();
}

void Mesh::SetColors(std::span<const Color> colors) {
    if (!colors.empty() && colors.size() != _vertices.size())
        throw std::invalid_argument("Mesh '" + _name + "': colours must match the vertex count");
    _colors.assign(colors.begin(), colors.end());
    Touch();
}

void Mesh::SetSubMeshCount(int count) {
    if (count < 0) throw std::invalid_argument("Mesh: negative sub-mesh count");
    _subMeshes.resize(static_cast<std::size_t>(count));
    Touch();
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (const SubMesh& s : _subMeshes)
        if (s.topology == MeshTopology::Triangles) all.insert(all.end(), s.indices.begin(), s.indices.end());
    return all;
}

const std::vector<int>& Mesh::GetIndices(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) throw std::invalid_argument("Mesh: no such sub-mesh");
    return _subMeshes[static_cast<std::size_t>(subMesh)].indices;
}

MeshTopology Mesh::GetTopology(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) throw std::invalid_argument("Mesh: no such sub-mesh");
    return _subMeshes[static_cast<std::size_t>(subMesh)].topology;
}

void Mesh::SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds) {
    if (triangles.size() % 3 != 0)
        throw std::invalid_argument("Mesh '" + _name + "': triangle index count must be a multiple of 3");
    SetIndices(std::move(triangles), MeshTopology::Triangles, subMesh, calculateBounds);
}

// The check runs before the resize, so a rejected list changes nothing. Writing sub-mesh 2 of a
// mesh that has one grows the list to three and leaves sub-mesh 1 empty.
void Mesh::SetIndices(std::vector<int> indices, MeshTopology topology, int subMesh, bool calculateBounds) {
    CheckIndexList(indices, topology, subMesh);
    if (subMesh >= subMeshCount()) _subMeshes.resize(static_cast<std::size_t>(subMesh) + 1);
    _subMeshes[static_cast<std::size_t>(subMesh)] = SubMesh{std::move(indices), topology};
    if (calculateBounds) RecalculateBounds();
    Touch();
}

void Mesh::SetTriangles(std::span<const int> triangles, int subMesh, bool calculateBounds) {
    if (triangles.size() % 3 != 0)
        throw std::invalid_argument("Mesh '" + _name + "': triangle index count must be a multiple of 3");
    SetIndices(triangles, MeshTopology::Triangles, subMesh, calculateBounds);
}

// Fills the sub-mesh's existing index storage, so the span must not view this mesh's own indices.
void Mesh::SetIndices(std::span<const int> indices, MeshTopology topology, int subMesh, bool calculateBounds) {
    CheckIndexList(indices, topology, subMesh);
    if (subMesh >= subMeshCount()) _subMeshes.resize(static_cast<std::size_t>(subMesh) + 1);
    SubMesh& target = _subMeshes[static_cast<std::size_t>(subMesh)];
    target.indices.assign(indices.begin(), indices.end());
    target.topology = topology;
    if (calculateBounds) RecalculateBounds();
    Touch();
}

void Mesh::CheckIndexList(std::span<const int> indices, MeshTopology topology, int subMesh) const {
    if (subMesh < 0) throw std::invalid_argument("Mesh: negative sub-mesh");
    if (topology == MeshTopology::Lines && indices.size() % 2 != 0)
        throw std::invalid_argument("Mesh '" + _name + "': line index count must be even");
    CheckIndices(indices);
}

// Covers every vertex, whether or not an index uses it. SetVertices does not call this, so moved
// vertices keep the old bounds until this or an index setter with calculateBounds runs.
void Mesh::RecalculateBounds() {
    if (_vertices.empty()) {
        _bounds = Bounds{};
        return;
    }
    Vector3 mn = _vertices[0], mx = _vertices[0];
    for (const Vector3& v : _vertices) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    _bounds = Bounds::FromMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
    // Summed in place: the normals are not read while they are rebuilt, and
    // a mesh rebuilt every frame keeps its storage.
    std::vector<Vector3>& normals = _normals;
    normals.assign(_vertices.size(), Vector3::zero());
    for (const SubMesh& s : _subMeshes) {
        if (s.topology != MeshTopology::Triangles) continue;
        // Written as i + 2 < size() because the unsigned size() - 2 would wrap round on an empty
        // list.
        for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            auto a = static_cast<std::size_t>(s.indices[i]), b = static_cast<std::size_t>(s.indices[i + 1]),
                 c = static_cast<std::size_t>(s.indices[i + 2]);
            // Clockwise front faces: this cross product points out of the front.
            Vector3 n = Vector3::Cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
            // The length of n is twice the triangle's area, so larger triangles weigh more.
            // Vertices shared by triangles get smooth normals; duplicated ones, as in CreateCube,
            // keep hard edges.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (Vector3& n : normals) n = n.normalized();
    Touch();
}

void Mesh::Clear(bool keepVertexLayout) {
    // Taken before the channels are emptied. With keepVertexLayout, a mesh that had normals gets
    // zero normals of the right size from the next SetVertices.
    _keepNormals = keepVertexLayout && !_normals.empty();
    _keepUv = keepVertexLayout && !_uv.empty();
    _keepColors = keepVertexLayout && !_colors.empty();
    _vertices.clear();
    _normals.clear();
    _uv.clear();
    _colors.clear();
    // The sub-meshes and their topologies stay, but the indices must go: CheckVertexCount would
    // otherwise reject a smaller vertex list.
    for (SubMesh& s : _subMeshes) s.indices.clear();
    _bounds = Bounds{};
    Touch();
}

// Both results count indices, not bytes, in the index buffer that BindForDraw joins in sub-mesh
// order. Sub-meshes of 6, 12 and 3 indices give sub-mesh 2 first = 18 and count = 3. An unknown
// sub-mesh gives 0 and 0.
void Mesh::SubMeshRange(int subMesh, int& first, int& count) const {
    first = 0;
    count = 0;
    if (subMesh < 0 || subMesh >= subMeshCount()) return;
    for (int i = 0; i < subMesh; ++i) first += static_cast<int>(_subMeshes[static_cast<std::size_t>(i)].indices.size());
    count = static_cast<int>(_subMeshes[static_cast<std::size_t>(subMesh)].indices.size());
}

// Returns true with the vertex array bound and its buffers up to date; false means there is no
// context or no vertices.
bool Mesh::BindForDraw() {
    if (!GraphicsDevice::available() || _vertices.empty()) return false;
    if (_epoch != GraphicsDevice::epoch()) {
        // Names from an earlier context died with it.
        _vao = _vbo = _ibo = 0;
        _vboCapacity = _iboCapacity = 0;
        _uploadedVersion = 0;
        glGenVertexArrays(1, &_vao);
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
        _epoch = GraphicsDevice::epoch();
    }
    // Bound before the buffers because the vertex array records the attribute pointers and the
    // index buffer. Binding it again is therefore enough when the data has not changed.
    glBindVertexArray(_vao);
    if (_uploadedVersion == _version) return true;

    std::vector<float>& data = _uploadVertices;
    data.resize(_vertices.size() * kFloatsPerVertex);
    // Vertex i starts at float 12 * i, so vertex 2 fills 24 to 35. Missing channels become zero
    // normals, zero UVs or white, which keeps one layout for every mesh.
    for (std::size_t i = 0; i < _vertices.size(); ++i) {
        float* d = &data[i * kFloatsPerVertex];
        const Vector3& p = _vertices[i];
        Vector3 n = i < _normals.size() ? _normals[i] : Vector3::zero();
        Vector2 t = i < _uv.size() ? _uv[i] : Vector2::zero();
        Color c = i < _colors.size() ? _colors[i] : Color::white();
        d[0] = p.x; d[1] = p.y; d[2] = p.z;
        d[3] = n.x; d[4] = n.y; d[5] = n.z;
        d[6] = t.x; d[7] = t.y;
        d[8] = c.r; d[9] = c.g; d[10] = c.b; d[11] = c.a;
    }
    std::vector<std::uint32_t>& indices = _uploadIndices;
    indices.clear();
    for (const SubMesh& s : _subMeshes)
        for (int i : s.indices) indices.push_back(static_cast<std::uint32_t>(i));

    const GLenum usage = _dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    const std::size_t vbytes = data.size() * sizeof(float), ibytes = indices.size() * sizeof(std::uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // A dynamic mesh reuses its buffer while the data fits: after 100 vertices (4800 bytes), 80
    // need 3840 and reuse it, while 120 need 5760 and reallocate. A static mesh reallocates at
    // each upload.
    if (vbytes > _vboCapacity || !_dynamic) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), data.data(), usage);
        _vboCapacity = vbytes;
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), data.data());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    if (ibytes > _iboCapacity || !_dynamic) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), indices.empty() ? nullptr : indices.data(), usage);
        _iboCapacity = ibytes;
    } else if (ibytes > 0) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), indices.data());
    }
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    std::size_t offset = 0;
    // The byte offsets come out as 0, 12, 24 and 32 for position, normal, UV and colour at
    // locations 0 to 3. Each pointer refers to the buffer bound to GL_ARRAY_BUFFER, which is still
    // _vbo.
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += static_cast<std::size_t>(sizes[a]) * sizeof(float);
    }
    _uploadedVersion = _version;
    // A mesh uploaded once (a model) lets its copy go; one that changes
    // keeps it for the next upload.
    if (++_uploads == 1) {
        _uploadVertices = {};
        _uploadIndices = {};
    }
    return true;
}

// --- shapes ------------------------------------------------------------------

namespace {
// normal and up must be perpendicular unit vectors. half is both the face's distance from the
// origin and half its width.
void AddFace(std::vector<Vector3>& v, std::vector<Vector3>& n, std::vector<Vector2>& uv, std::vector<int>& tri,
             Vector3 normal, Vector3 up, float half) {
    // Seen from outside, `right` is to the right of `up`; corners go clockwise.
    Vector3 right = Vector3::Cross(normal, up);
    Vector3 c = normal * half;
    int base = static_cast<int>(v.size());
    v.push_back(c + (-right - up) * half);
    v.push_back(c + (-right + up) * half);
    v.push_back(c + (right + up) * half);
    v.push_back(c + (right - up) * half);
    for (int i = 0; i < 4; ++i) n.push_back(normal);
    uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    tri.insert(tri.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

// Uses four vertices per face, 24 in all, instead of 8 shared corners, so each face has its own
// normal and UVs.
std::shared_ptr<Mesh> Mesh::CreateCube(float size) {
    auto m = Create("Cube");
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> tri;
    const float h = size * 0.5f;
    AddFace(v, n, uv, tri, Vector3::back(), Vector3::up(), h);
    AddFace(v, n, uv, tri, Vector3::forward(), Vector3::up(), h);
    AddFace(v, n, uv, tri, Vector3::left(), Vector3::up(), h);
    AddFace(v, n, uv, tri, Vector3::right(), Vector3::up(), h);
    // The top and bottom take forward as their up: Vector3::up() is parallel to their normals, and
    // the cross product would be zero.
    AddFace(v, n, uv, tri, Vector3::up(), Vector3::forward(), h);
    AddFace(v, n, uv, tri, Vector3::down(), Vector3::forward(), h);
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(tri));
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateQuad(float size) {
    auto m = Create("Quad");
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> tri;
    AddFace(v, n, uv, tri, Vector3::back(), Vector3::up(), size * 0.5f);
    // AddFace moves the face out by half the size; this brings it back to the plane through the
    // origin.
    for (Vector3& p : v) p.z = 0.0f;
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(tri));
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateSphere(float radius, int segments) {
    if (segments < 3) throw std::invalid_argument("Mesh::CreateSphere needs at least 3 segments");
    auto m = Create("Sphere");
    const int rings = segments, sectors = segments * 2;
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    for (int r = 0; r <= rings; ++r) {
        float lat = Mathf::PI * (static_cast<float>(r) / rings - 0.5f);
        // The <= repeats the first column at the end with u = 1 instead of 0, so the texture does
        // not run backwards across the last sector.
        for (int s = 0; s <= sectors; ++s) {
            float lon = 2.0f * Mathf::PI * static_cast<float>(s) / sectors;
            Vector3 d{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
            v.push_back(d * radius);
            n.push_back(d);
            uv.push_back({static_cast<float>(s) / sectors, static_cast<float>(r) / rings});
        }
    }
    std::vector<int> tri;
    auto push = [&](int a, int b, int c) {
        Vector3 face = Vector3::Cross(v[static_cast<std::size_t>(b)] - v[static_cast<std::size_t>(a)],
                                      v[static_cast<std::size_t>(c)] - v[static_cast<std::size_t>(a)]);
        if (face.sqrMagnitude() < 1e-12f) return;  // the poles' collapsed triangles
        // The sum of the corners points away from the centre, so a negative dot product means the
        // front faces inward; swapping two corners turns it round.
        if (Vector3::Dot(face, v[static_cast<std::size_t>(a)] + v[static_cast<std::size_t>(b)] + v[static_cast<std::size_t>(c)]) < 0.0f)
            std::swap(b, c);
        tri.insert(tri.end(), {a, b, c});
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            // b has a's longitude, one ring further north. With 3 segments a ring has 7 vertices,
            // so r = 1, s = 2 gives a = 9 and b = 16, and the corners 9, 16, 10 and 10, 16, 17.
            int a = r * (sectors + 1) + s, b = a + sectors + 1;
            push(a, b, a + 1);
            push(a + 1, b, b + 1);
        }
    // push reads v by reference, so the vertices can be moved away only once the triangles are
    // built.
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(tri));
    return m;
}

}  // namespace Engine
