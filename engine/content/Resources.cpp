#include "engine/content/Resources.h"

#ifndef __EMSCRIPTEN__
#include <physfs.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/content/SceneAsset.h"
#include "engine/content/TemplateReader.h"
#include "engine/content/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace Engine {

namespace {

struct Loader {
    std::vector<std::string> extensions;
    std::function<std::shared_ptr<void>(const ResourceFile&)> load;
    ObjectId (*idOf)(const void*) = nullptr;
    bool (*valid)(const void*, ObjectId) = nullptr;
};

struct Entry {
    std::shared_ptr<void> asset;
    ObjectId id;
    bool (*valid)(const void*, ObjectId) = nullptr;
};

using Key = std::pair<std::type_index, std::string>;

struct State {
    bool ready = false;
    std::unordered_map<std::type_index, Loader> loaders;
    std::map<Key, Entry> cache;
    std::unordered_map<const void*, Key> paths;
    std::vector<ResourceRequestPtr> pending;
    int hookToken = 0;
};

// Never destroyed: cached templates belong to the world, whose tables may be
// gone by the time static destructors run.
State& S() {
    static State* state = new State();
    return *state;
}

#ifdef __EMSCRIPTEN__
// In the browser the content is a package emscripten preloads into its
// in-memory file system; PhysFS is not built there. The same search path of
// folders stands in for it: the first folder that has a file gives it.
struct WebFileSystem {
    std::vector<std::string> folders;
};

WebFileSystem& Fs() {
    static WebFileSystem* fs = new WebFileSystem();
    return *fs;
}

const char* PhysfsError() { return "no such folder"; }

std::string DefaultContentFolder() {
    if (const char* env = std::getenv("VORNIK_CONTENT"); env && *env) return env;
    return "/content";
}

bool MountFolder(const std::string& folder, bool append) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return false;
    auto& folders = Fs().folders;
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) return true;
    if (append)
        folders.push_back(folder);
    else
        folders.insert(folders.begin(), folder);
    return true;
}

bool UnmountFolder(const std::string& folder) {
    auto& folders = Fs().folders;
    auto it = std::find(folders.begin(), folders.end(), folder);
    if (it == folders.end()) return false;
    folders.erase(it);
    return true;
}

const std::string* RealDir(const std::string& name) {
    std::error_code ec;
    for (const auto& folder : Fs().folders)
        if (std::filesystem::exists(std::filesystem::path(folder) / name, ec)) return &folder;
    return nullptr;
}

bool IsFile(const std::string& name) {
    const std::string* dir = RealDir(name);
    std::error_code ec;
    return dir && std::filesystem::is_regular_file(std::filesystem::path(*dir) / name, ec);
}

std::size_t SearchRank(const std::string* realDir) {
    if (!realDir) return static_cast<std::size_t>(-1);
    return static_cast<std::size_t>(realDir - Fs().folders.data());
}

bool ReadWhole(const std::string& name, std::string& out) {
    const std::string* dir = RealDir(name);
    if (!dir) return false;
    std::ifstream in(std::filesystem::path(*dir) / name, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
#else
const char* PhysfsError() { return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()); }

std::string DefaultContentFolder() {
    if (const char* env = std::getenv("VORNIK_CONTENT"); env && *env) return env;
    std::error_code ec;
    if (const char* base = PHYSFS_getBaseDir()) {
        std::filesystem::path beside = std::filesystem::path(base) / "content";
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return VORNIK_SOURCE_DIR "/content";
}
#endif

std::string LastSegment(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void RegisterBuiltInLoaders() {
    Resources::RegisterLoader<GameObject>({".prefab"}, [](const ResourceFile& f) -> std::shared_ptr<GameObject> {
        GameObject* root = TemplateReader::Read(f.data, f.fileName, f.path, LastSegment(f.path));
        if (!root) return nullptr;
        // The cache (and whoever else holds the handle) keeps the tree; it is
        // deleted with the last handle unless the world went first.
        return std::shared_ptr<GameObject>(root, [ref = Ref<GameObject>(root)](GameObject*) {
            if (GameObject* g = ref.get()) Object::DestroyImmediate(g);
        });
    });
    Resources::RegisterLoader<SceneAsset>({".scene"}, [](const ResourceFile& f) -> std::shared_ptr<SceneAsset> {
        std::vector<GameObject*> roots;
        if (!TemplateReader::ReadScene(f.data, f.fileName, f.path, roots)) return nullptr;
        return std::make_shared<SceneAsset>(std::move(roots));
    });
    Resources::RegisterLoader<TextAsset>({".txt", ".json", ".bytes"}, [](const ResourceFile& f) {
        return std::make_shared<TextAsset>(f.path, f.data);
    });
}

void EnsureReady() {
    State& s = S();
    if (s.ready) return;
    s.ready = true;
#ifdef __EMSCRIPTEN__
    const std::string folder = DefaultContentFolder();
    if (!MountFolder(folder, true))
        Log::Warning("Resources: content folder '{}' could not be mounted: {}", folder, PhysfsError());
#else
    if (!PHYSFS_isInit() && !PHYSFS_init(nullptr)) {
        Log::Error("Resources: the file system could not start: {}", PhysfsError());
        return;
    }
    const std::string folder = DefaultContentFolder();
    if (!PHYSFS_mount(folder.c_str(), nullptr, 1))
        Log::Warning("Resources: content folder '{}' could not be mounted: {}", folder, PhysfsError());
#endif
    RegisterEngineTypes();
    RegisterBuiltInLoaders();
}

#ifndef __EMSCRIPTEN__
bool IsFile(const std::string& name) {
    PHYSFS_Stat st;
    return PHYSFS_stat(name.c_str(), &st) && st.filetype != PHYSFS_FILETYPE_DIRECTORY;
}

// Where `realDir` comes in the search order (0 first), so that a file in a
// folder mounted on top wins over the base content whatever its extension.
std::size_t SearchRank(const char* realDir) {
    if (!realDir) return static_cast<std::size_t>(-1);
    char** dirs = PHYSFS_getSearchPath();
    std::size_t rank = static_cast<std::size_t>(-1);
    for (std::size_t i = 0; dirs && dirs[i]; ++i) {
        if (std::string_view(dirs[i]) == realDir) {
            rank = i;
            break;
        }
    }
    PHYSFS_freeList(dirs);
    return rank;
}

const char* RealDir(const std::string& name) { return PHYSFS_getRealDir(name.c_str()); }
#endif

// The loader's file for `path`: from the topmost mount that has one, and
// within a mount the first of the loader's extensions.
std::optional<std::string> FindFile(const Loader& loader, const std::string& path) {
    std::optional<std::string> best;
    std::size_t bestRank = 0;
    for (const auto& ext : loader.extensions) {
        std::string name = path + ext;
        if (!IsFile(name)) continue;
        std::size_t rank = SearchRank(RealDir(name));
        if (!best || rank < bestRank) {
            best = std::move(name);
            bestRank = rank;
        }
    }
    return best;
}

const Loader* FindLoader(std::type_index type) {
    auto it = S().loaders.find(type);
    return it == S().loaders.end() ? nullptr : &it->second;
}

}  // namespace

void Resources::AddLoader(std::type_index type, std::vector<std::string> extensions, ErasedLoad load, IdOf idOf,
                          Validity validity) {
    EnsureReady();
    S().loaders[type] = Loader{std::move(extensions), std::move(load), idOf, validity};
}

std::optional<std::string> Resources::NormalizePath(std::string_view path) {
    for (char c : path)
        if (c == '\\' || c == ':' || c == '\0') return std::nullopt;
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (out.empty()) return std::nullopt;
    std::size_t lastSlash = out.rfind('/');
    std::size_t nameStart = lastSlash == std::string::npos ? 0 : lastSlash + 1;
    std::size_t dot = out.rfind('.');
    if (dot != std::string::npos && dot > nameStart) out.erase(dot);
    return out;
}

std::shared_ptr<void> Resources::Load(std::type_index type, std::string_view path) {
    EnsureReady();
    State& s = S();
    auto normal = NormalizePath(path);
    if (!normal) {
        Log::Error("Resources: refused content path '{}'", path);
        return nullptr;
    }
    const Loader* found = FindLoader(type);
    if (!found) {
        Log::Error("Resources: no loader for asset type {}", type.name());
        return nullptr;
    }
    Key key{type, *normal};
    if (auto it = s.cache.find(key); it != s.cache.end()) {
        if (it->second.valid(it->second.asset.get(), it->second.id)) return it->second.asset;
        s.paths.erase(it->second.asset.get());
        s.cache.erase(it);
    }
    // A loader may load further assets (nested templates), which can change
    // the loader table: work on a copy.
    const Loader loader = *found;
    auto fileName = FindFile(loader, *normal);
    if (!fileName) return nullptr;
    ResourceFile file{*normal, *fileName, {}};
    if (!ReadFile(*fileName, file.data)) return nullptr;
    std::shared_ptr<void> asset = loader.load(file);
    if (!asset) return nullptr;
    s.cache[key] = Entry{asset, loader.idOf(asset.get()), loader.valid};
    s.paths.insert_or_assign(asset.get(), key);
    return asset;
}

bool Resources::ExistsErased(std::type_index type, std::string_view path) {
    EnsureReady();
    auto normal = NormalizePath(path);
    const Loader* loader = FindLoader(type);
    return normal && loader && FindFile(*loader, *normal);
}

bool Resources::Exists(std::string_view path) {
    EnsureReady();
    auto normal = NormalizePath(path);
    if (!normal) return false;
    for (const auto& [type, loader] : S().loaders)
        if (FindFile(loader, *normal)) return true;
    return false;
}

ResourceRequestPtr Resources::LoadAsyncErased(std::type_index type, std::string_view path) {
    EnsureReady();
    State& s = S();
    auto request = std::make_shared<ResourceRequest>(std::string(path), type);
    request->_frame = Time::frameCount();
    s.pending.push_back(request);
    if (!s.hookToken) s.hookToken = World::Get().AddStageHook(FrameStage::Begin, &Resources::FinishRequests);
    return request;
}

void Resources::FinishRequests() {
    State& s = S();
    if (s.pending.empty()) return;
    const auto frame = Time::frameCount();
    std::vector<ResourceRequestPtr> due;
    std::erase_if(s.pending, [&](const ResourceRequestPtr& r) {
        if (r->_frame == frame) return false;
        due.push_back(r);
        return true;
    });
    for (auto& r : due) {
        r->_asset = Load(r->_type, r->_path);
        r->MarkDone();
    }
}

bool Resources::Mount(const std::string& hostPath) {
    EnsureReady();
#ifdef __EMSCRIPTEN__
    if (!MountFolder(hostPath, false)) {
#else
    if (!PHYSFS_mount(hostPath.c_str(), nullptr, 0)) {
#endif
        Log::Error("Resources: cannot mount '{}': {}", hostPath, PhysfsError());
        return false;
    }
    return true;
}

bool Resources::Unmount(const std::string& hostPath) {
    EnsureReady();
#ifdef __EMSCRIPTEN__
    return UnmountFolder(hostPath);
#else
    return PHYSFS_unmount(hostPath.c_str()) != 0;
#endif
}

std::vector<std::string> Resources::SearchPath() {
    EnsureReady();
#ifdef __EMSCRIPTEN__
    return Fs().folders;
#else
    std::vector<std::string> out;
    char** list = PHYSFS_getSearchPath();
    if (!list) return out;
    for (char** i = list; *i; ++i) out.emplace_back(*i);
    PHYSFS_freeList(list);
    return out;
#endif
}

void Resources::Clear() {
    State& s = S();
    // Move the cache out first: deleting templates must not find it half-cleared.
    auto cache = std::move(s.cache);
    s.cache.clear();
    s.paths.clear();
    cache.clear();
}

std::string Resources::PathOf(const void* asset) {
    State& s = S();
    auto it = s.paths.find(asset);
    if (it == s.paths.end()) return {};
    auto entry = s.cache.find(it->second);
    if (entry == s.cache.end() || entry->second.asset.get() != asset ||
        !entry->second.valid(asset, entry->second.id))
        return {};
    return it->second.second;
}

bool Resources::ReadFile(const std::string& fileName, std::string& out) {
    EnsureReady();
    if (!NormalizePath(fileName)) return false;
#ifdef __EMSCRIPTEN__
    return ReadWhole(fileName, out);
#else
    PHYSFS_File* f = PHYSFS_openRead(fileName.c_str());
    if (!f) return false;
    const PHYSFS_sint64 length = PHYSFS_fileLength(f);
    bool ok = length >= 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(length));
        ok = PHYSFS_readBytes(f, out.data(), static_cast<PHYSFS_uint64>(length)) == length;
    }
    PHYSFS_close(f);
    return ok;
#endif
}

}  // namespace Engine
