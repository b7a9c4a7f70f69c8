#include "engine/render/RenderAssets.h"

#include <charconv>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace Engine {

namespace {

std::string StripExtension(const std::string& fileName) {
    auto dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::shared_ptr<Shader> LoadShader(const ResourceFile& f) {
    if (f.fileName.ends_with(".glsl")) return Shader::FromCombinedSource(f.path, f.data);
    std::string fragment;
    const std::string fragName = StripExtension(f.fileName) + ".frag";
    if (!Resources::ReadFile(fragName, fragment)) {
        Log::Error("Shader '{}' has a vertex stage ({}) but no fragment stage ({})", f.path, f.fileName, fragName);
        return nullptr;
    }
    return Shader::FromSource(f.path, f.data, fragment);
}

std::shared_ptr<Texture2D> LoadTexture(const ResourceFile& f) {
    auto t = Texture2D::LoadFromMemory(f.data.data(), f.data.size(), f.fileName);
    if (t) {
        auto slash = f.path.rfind('/');
        t->SetName(slash == std::string::npos ? f.path : f.path.substr(slash + 1));
    }
    return t;
}

bool ParseFloats(std::istringstream& in, float* out, int n) {
    for (int i = 0; i < n; ++i)
        if (!(in >> out[i])) return i >= 2;  // a missing w or third uv coordinate is fine
    return true;
}

}  // namespace

void RenderAssets::RegisterLoaders() {
    static bool done = false;
    if (done) return;
    done = true;
    Resources::RegisterLoader<Shader>({".glsl", ".vert"}, LoadShader);
    const std::vector<std::string> images{".png", ".jpg", ".jpeg", ".tga", ".bmp"};
    Resources::RegisterLoader<Texture2D>(images, LoadTexture);
    Resources::RegisterLoader<Texture>(images, [](const ResourceFile& f) -> std::shared_ptr<Texture> { return LoadTexture(f); });
    Resources::RegisterLoader<Mesh>({".obj"}, [](const ResourceFile& f) {
        auto slash = f.path.rfind('/');
        return ParseObj(f.data, slash == std::string::npos ? f.path : f.path.substr(slash + 1));
    });
}

std::shared_ptr<Mesh> RenderAssets::ParseObj(std::string_view text, const std::string& name) {
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<Vector3> outV, outN;
    std::vector<Vector2> outT;
    std::vector<std::vector<int>> subMeshes{{}};
    std::map<std::tuple<int, int, int>, int> vertexOf;  // (v, vt, vn) -> output vertex
    bool hasUv = false, hasNormals = false;

    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNo = 0;
    auto fail = [&](const char* why) {
        Log::Error("Mesh '{}': line {}: {}", name, lineNo, why);
        return nullptr;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        std::istringstream in(line);
        std::string tag;
        if (!(in >> tag) || tag[0] == '#') continue;
        float f[3] = {};
        if (tag == "v") {
            if (!ParseFloats(in, f, 3)) return fail("a vertex needs three numbers");
            positions.push_back({-f[0], f[1], f[2]});  // right-handed file, left-handed engine
        } else if (tag == "vn") {
            if (!ParseFloats(in, f, 3)) return fail("a normal needs three numbers");
            normals.push_back({-f[0], f[1], f[2]});
        } else if (tag == "vt") {
            if (!(in >> f[0] >> f[1])) return fail("a texture coordinate needs two numbers");
            uvs.push_back({f[0], f[1]});
        } else if (tag == "usemtl") {
            if (!subMeshes.back().empty()) subMeshes.emplace_back();
        } else if (tag == "f") {
            std::vector<int> face;
            std::string corner;
            while (in >> corner) {
                int idx[3] = {0, 0, 0};
                std::size_t start = 0;
                for (int k = 0; k < 3 && start <= corner.size(); ++k) {
                    std::size_t end = corner.find('/', start);
                    std::string_view part(corner.data() + start, (end == std::string::npos ? corner.size() : end) - start);
                    if (!part.empty()) {
                        auto r = std::from_chars(part.data(), part.data() + part.size(), idx[k]);
                        if (r.ec != std::errc()) return fail("a face index is not a number");
                    }
                    if (end == std::string::npos) break;
                    start = end + 1;
                }
                // Negative indices count back from the latest entry.
                const int sizes[3] = {static_cast<int>(positions.size()), static_cast<int>(uvs.size()),
                                      static_cast<int>(normals.size())};
                for (int k = 0; k < 3; ++k) {
                    if (idx[k] < 0) idx[k] += sizes[k] + 1;
                    if (idx[k] > sizes[k] || (k == 0 && idx[k] <= 0)) return fail("a face index points past the data");
                }
                auto key = std::make_tuple(idx[0], idx[1], idx[2]);
                auto it = vertexOf.find(key);
                if (it == vertexOf.end()) {
                    it = vertexOf.emplace(key, static_cast<int>(outV.size())).first;
                    outV.push_back(positions[static_cast<std::size_t>(idx[0] - 1)]);
                    outT.push_back(idx[1] > 0 ? uvs[static_cast<std::size_t>(idx[1] - 1)] : Vector2::zero());
                    outN.push_back(idx[2] > 0 ? normals[static_cast<std::size_t>(idx[2] - 1)] : Vector3::zero());
                    hasUv |= idx[1] > 0;
                    hasNormals |= idx[2] > 0;
                }
                face.push_back(it->second);
            }
            if (face.size() < 3) return fail("a face needs three corners");
            // Fronts are counter-clockwise in the file. Mirrored x seen in
            // left-handed axes still winds that way, so each fan triangle is
            // reversed to the engine's clockwise front.
            for (std::size_t i = 1; i + 1 < face.size(); ++i)
                subMeshes.back().insert(subMeshes.back().end(), {face[0], face[i + 1], face[i]});
        }
    }
    if (subMeshes.back().empty() && subMeshes.size() > 1) subMeshes.pop_back();
    if (outV.empty()) {
        Log::Error("Mesh '{}' has no faces", name);
        return nullptr;
    }
    auto mesh = Mesh::Create(name);
    mesh->SetVertices(std::move(outV));
    if (hasUv) mesh->SetUVs(std::move(outT));
    mesh->SetSubMeshCount(static_cast<int>(subMeshes.size()));
    for (std::size_t i = 0; i < subMeshes.size(); ++i)
        mesh->SetTriangles(std::move(subMeshes[i]), static_cast<int>(i), false);
    if (hasNormals)
        mesh->SetNormals(std::move(outN));
    else
        mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace Engine
