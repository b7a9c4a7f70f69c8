/*
 * Turns content files into the renderer's shaders, textures, materials, sprites and meshes.
 * RegisterLoaders ties asset types to file extensions and loader functions; a loader takes the
 * file's bytes and path and returns a finished asset, or null when it cannot make one. Materials
 * and sprites go back to Resources for the textures they name, so loading one can load others. OBJ
 * text goes through ParseObj, which gathers the file's arrays, merges equal face corners into
 * shared vertices and fills a mesh from the result.
 */
#include "engine/render/RenderAssets.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderIncludes.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace Engine {

namespace {

// Cuts at the last dot only: "Unlit.vert" gives "Unlit", "a.b.vert" gives "a.b", and a name
// without a dot comes back unchanged.
std::string StripExtension(const std::string& fileName) {
    auto dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// A .glsl file holds both stages; anything else is taken as the vertex stage of a pair. A
// std::runtime_error from expanding includes or building the shader ends here as a logged error
// and a null result; other exception types pass through to the caller.
std::shared_ptr<Shader> LoadShader(const ResourceFile& f) {
    try {
        if (f.fileName.ends_with(".glsl"))
            return Shader::FromCombinedSource(f.path, ShaderIncludes::Expand(f.data, f.path, &Resources::ReadFile));
        std::string fragment;
        // The partner is found by name alone, so "Unlit.vert" needs an "Unlit.frag" with the same
        // base name. If it cannot be read, nothing is built.
        const std::string fragName = StripExtension(f.fileName) + ".frag";
        if (!Resources::ReadFile(fragName, fragment)) {
            Log::Error("Shader '{}' has a vertex stage ({}) but no fragment stage ({})", f.path, f.fileName, fragName);
            return nullptr;
        }
        return Shader::FromSource(f.path, ShaderIncludes::Expand(f.data, f.path, &Resources::ReadFile),
                                  ShaderIncludes::Expand(fragment, f.path, &Resources::ReadFile));
    } catch (const std::runtime_error& e) {
        Log::Error("{}", e.what());
        return nullptr;
    }
}

// The texture is named after the last path segment, "Textures/Wood" becoming "Wood". A failed load
// passes through as null and is not logged here.
std::shared_ptr<Texture2D> LoadTexture(const ResourceFile& f) {
    auto t = Texture2D::LoadFromMemory(f.data.data(), f.data.size(), f.fileName);
    if (t) {
        auto slash = f.path.rfind('/');
        t->SetName(slash == std::string::npos ? f.path : f.path.substr(slash + 1));
    }
    return t;
}

// Takes a hex string or an array of three or four numbers. Alpha defaults to 1, so [1, 0, 0] is
// opaque red. Numbers are not clamped here, and other shapes give nullopt.
std::optional<Color> ReadColor(const nlohmann::json& j) {
    if (j.is_string()) return Color::FromHex(j.get<std::string>());
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Types are checked before reading because get<float>() throws on a string, and
        // LoadMaterial does not catch that.
        for (const auto& v : j)
            if (!v.is_number()) return std::nullopt;
        return Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
    }
    return std::nullopt;
}

// Takes one to four numbers and fills the rest with zero: [2, 2] becomes (2, 2, 0, 0). An empty or
// longer array, or an element that is not a number, gives nullopt.
std::optional<Vector4> ReadVector(const nlohmann::json& j) {
    if (!j.is_array() || j.empty() || j.size() > 4) return std::nullopt;
    float v[4] = {};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return std::nullopt;
        v[i] = j[i].get<float>();
    }
    return Vector4(v[0], v[1], v[2], v[3]);
}

std::shared_ptr<Material> LoadMaterial(const ResourceFile& f) {
    // With exceptions turned off, malformed text parses to a discarded value. That is not an
    // object, so syntax errors and wrong top-level types share the check below.
    nlohmann::json j = nlohmann::json::parse(f.data, nullptr, false);
    if (!j.is_object()) {
        Log::Error("Material '{}' is not a JSON object", f.path);
        return nullptr;
    }
    std::shared_ptr<Shader> shader;
    // The else covers both an absent "shader" key and one that is not a string. Loading continues
    // either way, with the shader left null.
    if (auto it = j.find("shader"); it != j.end() && it->is_string()) shader = Shader::Find(it->get<std::string>());
    else Log::Error("Material '{}' names no shader", f.path);
    auto m = Material::Create(shader);  // a missing shader draws the error shader
    auto slash = f.path.rfind('/');
    m->SetName(slash == std::string::npos ? f.path : f.path.substr(slash + 1));
    // Only a JSON integer counts: 3000 is applied, while 3000.0 is a float to the parser and
    // leaves the material's own queue in place.
    if (auto it = j.find("renderQueue"); it != j.end() && it->is_number_integer()) m->SetRenderQueue(it->get<int>());
    // Runs `apply` on each entry of one optional section. An absent section is fine and one of the
    // wrong type is skipped with a warning. `apply` returns false for a value it cannot use, which
    // costs a warning for that entry while the others still take effect.
    auto group = [&](const char* key, auto apply) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_object()) {
            Log::Warning("Material '{}': \"{}\" must be an object", f.path, key);
            return;
        }
        for (auto p = it->begin(); p != it->end(); ++p)
            if (!apply(p.key(), p.value())) Log::Warning("Material '{}': bad value for {} \"{}\"", f.path, key, p.key());
    };
    group("floats", [&](const std::string& k, const nlohmann::json& v) {
        if (!v.is_number()) return false;
        m->SetFloat(k, v.get<float>());
        return true;
    });
    group("colors", [&](const std::string& k, const nlohmann::json& v) {
        auto c = ReadColor(v);
        if (c) m->SetColor(k, *c);
        return c.has_value();
    });
    group("vectors", [&](const std::string& k, const nlohmann::json& v) {
        auto x = ReadVector(v);
        if (x) m->SetVector(k, *x);
        return x.has_value();
    });
    group("textures", [&](const std::string& k, const nlohmann::json& v) {
        if (!v.is_string()) return false;
        // A texture that is not found has its own warning, so the function still returns true to
        // keep `group` from adding a "bad value" one. The property is then set to null.
        auto t = Resources::Load<Texture>(v.get<std::string>());
        if (!t) Log::Warning("Material '{}': texture '{}' not found", f.path, v.get<std::string>());
        m->SetTexture(k, t);
        return true;
    });
    return m;
}

// An image file becomes a sprite over its whole texture, while a .sprite file describes one in
// JSON. Only the JSON branch logs its failures here.
std::shared_ptr<Sprite> LoadSprite(const ResourceFile& f) {
    if (!f.fileName.ends_with(".sprite")) {
        auto t = LoadTexture(f);
        return t ? Sprite::Create(t) : nullptr;
    }
    nlohmann::json j = nlohmann::json::parse(f.data, nullptr, false);
    // The tests run left to right, so j["texture"] is reached only on an object that has the key.
    // A missing, empty or non-string path ends in the same "no texture" error. Past that error `j`
    // must be an object, which the lookups below rely on.
    auto texturePath = j.is_object() && j.contains("texture") && j["texture"].is_string() ? j["texture"].get<std::string>() : "";
    auto texture = texturePath.empty() ? nullptr : Resources::Load<Texture>(texturePath);
    if (!texture) {
        Log::Error("Sprite '{}' has no texture", f.path);
        return nullptr;
    }
    // Each optional field starts from a default and is replaced only if its value can be read. A
    // rect of [32, 0, 16, 8] means x 32, y 0, width 16 and height 8; an unreadable one silently
    // leaves the whole texture.
    Rect rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    if (auto r = j.contains("rect") ? ReadVector(j["rect"]) : std::nullopt) rect = Rect(r->x, r->y, r->z, r->w);
    Vector2 pivot(0.5f, 0.5f);
    if (auto p = j.contains("pivot") ? ReadVector(j["pivot"]) : std::nullopt) pivot = Vector2(p->x, p->y);
    Vector4 border = Vector4::zero();
    if (auto b = j.contains("border") ? ReadVector(j["border"]) : std::nullopt) border = *b;
    float ppu = j.contains("pixelsPerUnit") && j["pixelsPerUnit"].is_number() ? j["pixelsPerUnit"].get<float>() : 100.0f;
    // Sprite::Create can reject the values read from the file with std::invalid_argument, which
    // becomes an error naming the sprite.
    try {
        auto s = Sprite::Create(texture, rect, pivot, ppu, border);
        auto slash = f.path.rfind('/');
        s->SetName(slash == std::string::npos ? f.path : f.path.substr(slash + 1));
        return s;
    } catch (const std::invalid_argument& e) {
        Log::Error("Sprite '{}': {}", f.path, e.what());
        return nullptr;
    }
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
    // Set before the registrations, so a call made while they run returns at once.
    done = true;
    Resources::RegisterLoader<Shader>({".glsl", ".vert"}, LoadShader);
    const std::vector<std::string> images{".png", ".jpg", ".jpeg", ".tga", ".bmp"};
    Resources::RegisterLoader<Texture2D>(images, LoadTexture);
    // Materials and .sprite files ask for Texture rather than Texture2D, so images are registered
    // under the base type too. The lambda only converts the pointer type.
    Resources::RegisterLoader<Texture>(images, [](const ResourceFile& f) -> std::shared_ptr<Texture> { return LoadTexture(f); });
    Resources::RegisterLoader<Material>({".mat"}, LoadMaterial);
    // Sprites accept images as well as .sprite files; LoadSprite tells them apart by extension.
    std::vector<std::string> spriteFiles{".sprite"};
    spriteFiles.insert(spriteFiles.end(), images.begin(), images.end());
    Resources::RegisterLoader<Sprite>(spriteFiles, LoadSprite);
    Resources::RegisterLoader<Mesh>({".obj"}, [](const ResourceFile& f) {
        auto slash = f.path.rfind('/');
        return ParseObj(f.data, slash == std::string::npos ? f.path : f.path.substr(slash + 1));
    });
}

// Reads the text in one pass, so a face can refer only to data on earlier lines. Broken input
// returns null at the first bad line, before a mesh is created.
std::shared_ptr<Mesh> RenderAssets::ParseObj(std::string_view text, const std::string& name) {
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<Vector3> outV, outN;
    std::vector<Vector2> outT;
    // Starts with one empty sub-mesh so that faces before the first usemtl have somewhere to go.
    std::vector<std::vector<int>> subMeshes{{}};
    // Corners 1/1/1 and 1/2/1 share a position but differ in uv, so they become two vertices; a
    // second 1/1/1 reuses the first.
    std::map<std::tuple<int, int, int>, int> vertexOf;  // (v, vt, vn) -> output vertex
    bool hasUv = false, hasNormals = false;

    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNo = 0;
    // Returns a null pointer so that `return fail(...)` logs and leaves the parser in one
    // statement.
    auto fail = [&](const char* why) {
        Log::Error("Mesh '{}': line {}: {}", name, lineNo, why);
        return nullptr;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        std::istringstream in(line);
        std::string tag;
        // Blank lines have no tag to read. Tags not handled below are ignored without a message.
        if (!(in >> tag) || tag[0] == '#') continue;
        float f[3] = {};
        if (tag == "v") {
            if (!ParseFloats(in, f, 3)) return fail("a vertex needs three numbers");
            positions.push_back({-f[0], f[1], f[2]});  // right-handed file, left-handed engine
        } else if (tag == "vn") {
            if (!ParseFloats(in, f, 3)) return fail("a normal needs three numbers");
            // Mirrored like the positions, so that normals still point out of the mirrored
            // surface.
            normals.push_back({-f[0], f[1], f[2]});
        } else if (tag == "vt") {
            if (!(in >> f[0] >> f[1])) return fail("a texture coordinate needs two numbers");
            uvs.push_back({f[0], f[1]});
        } else if (tag == "usemtl") {
            // Opens a new sub-mesh only when the current one has triangles, so a leading usemtl or
            // two in a row leave no empty one. The material name is not read: returning to an
            // earlier material starts another sub-mesh.
            if (!subMeshes.back().empty()) subMeshes.emplace_back();
        } else if (tag == "f") {
            std::vector<int> face;
            std::string corner;
            while (in >> corner) {
                // Zero marks an absent index, which works because OBJ counts from 1.
                int idx[3] = {0, 0, 0};
                std::size_t start = 0;
                // Splits a corner at its slashes: "3/7/2" gives 3, 7, 2, "3//2" gives 3, 0, 2 and
                // a bare "3" gives 3, 0, 0. For "3/", `start` equals the length and the part is
                // empty, hence the <= test.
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
                // With eight positions, -1 becomes 8 and -8 becomes 1. A position index must end
                // up between 1 and the count, while uv and normal may stay 0 for absent.
                for (int k = 0; k < 3; ++k) {
                    if (idx[k] < 0) idx[k] += sizes[k] + 1;
                    if (idx[k] > sizes[k] || (k == 0 && idx[k] <= 0)) return fail("a face index points past the data");
                }
                // Built after negative indices are resolved, so -1 and 8 name the same vertex when
                // there are eight entries.
                auto key = std::make_tuple(idx[0], idx[1], idx[2]);
                auto it = vertexOf.find(key);
                if (it == vertexOf.end()) {
                    it = vertexOf.emplace(key, static_cast<int>(outV.size())).first;
                    // The three arrays grow together, with zeros for absent data, so one index is
                    // valid in all of them.
                    outV.push_back(positions[static_cast<std::size_t>(idx[0] - 1)]);
                    outT.push_back(idx[1] > 0 ? uvs[static_cast<std::size_t>(idx[1] - 1)] : Vector2::zero());
                    outN.push_back(idx[2] > 0 ? normals[static_cast<std::size_t>(idx[2] - 1)] : Vector3::zero());
                    hasUv |= idx[1] > 0;
                    hasNormals |= idx[2] > 0;
                }
                face.push_back(it->second);
            }
            // A quad a b c d becomes the triangles a c b and a d c below. A fan from the first
            // corner fits convex polygons.
            if (face.size() < 3) return fail("a face needs three corners");
            // Fronts are counter-clockwise in the file. Mirrored x seen in
            // left-handed axes still winds that way, so each fan triangle is
            // reversed to the engine's clockwise front.
            for (std::size_t i = 1; i + 1 < face.size(); ++i)
                subMeshes.back().insert(subMeshes.back().end(), {face[0], face[i + 1], face[i]});
        }
    }
    // Drops the sub-mesh opened by a usemtl that no face followed, but keeps at least one.
    if (subMeshes.back().empty() && subMeshes.size() > 1) subMeshes.pop_back();
    // Vertices are output only for face corners, so a file with positions but no faces ends here.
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
    // Normals computed from the geometry need the triangles, so this follows the SetTriangles
    // calls.
    if (hasNormals)
        mesh->SetNormals(std::move(outN));
    else
        mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace Engine
