#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/content/ResourceRequest.h"
#include "engine/core/ObjectTable.h"

namespace Engine {

// A file found for a load: the content path asked for (no extension), the
// file's name in the store (with it) and its bytes.
struct ResourceFile {
    std::string path;
    std::string fileName;
    std::string data;
};

// The resource store: content by relative path, read through PhysFS from the
// mounted folders and .zip archives. Paths use forward slashes and no
// extension ("Prefabs/KawaraBase"); a leading "/" is the content root, a given
// extension is dropped, and ".." or host paths are refused. Each asset type
// has a loader with the file extensions it accepts; a loaded asset is cached
// per (type, path) for the run, until Clear().
//
// Content is found in the folder named by the environment variable
// VORNIK_CONTENT, else in "content" beside the executable, else in the source
// tree's "content"; Mount() adds folders or archives on top.
class Resources {
public:
    template <class T> using LoadFunction = std::function<std::shared_ptr<T>(const ResourceFile&)>;

    // Sets how T is loaded and from which extensions (".prefab"), tried in
    // order. A loader that fails returns null and may log why.
    template <class T> static void RegisterLoader(std::vector<std::string> extensions, LoadFunction<T> load) {
        AddLoader(typeid(T), std::move(extensions),
                  [load = std::move(load)](const ResourceFile& f) -> std::shared_ptr<void> { return load(f); },
                  &ObjectIdOf<T>, &StillValid<T>);
    }

    // The asset at `path`, loaded now or taken from the cache; null when there
    // is none (nothing is logged for a missing file: callers say what it meant).
    template <class T> static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(Load(typeid(T), path));
    }
    // The same for a type known only at run time (asset fields).
    static std::shared_ptr<void> Load(std::type_index type, std::string_view path);
    // The same, finished in the Begin stage of a later frame.
    template <class T> static ResourceRequestPtr LoadAsync(std::string_view path) {
        return LoadAsyncErased(typeid(T), path);
    }
    // Whether a file for T exists at `path` (nothing is loaded).
    template <class T> static bool Exists(std::string_view path) { return ExistsErased(typeid(T), path); }
    // Whether a file for any registered asset type exists at `path`.
    static bool Exists(std::string_view path);

    // Adds a folder or a .zip archive; later mounts take precedence over
    // earlier ones and over the default content folder.
    static bool Mount(const std::string& hostPath);
    static bool Unmount(const std::string& hostPath);
    // The folders and archives searched, first searched first.
    static std::vector<std::string> SearchPath();

    // Drops every cached asset (templates are deleted once nobody holds them).
    static void Clear();

    // The canonical form of a content path, without extension; none when the
    // path is empty or tries to leave the store ("..", "\\", ':').
    static std::optional<std::string> NormalizePath(std::string_view path);
    // The content path under which `asset` is cached; empty when it is not.
    static std::string PathOf(const void* asset);
    // The bytes of a file in the store by its full name ("Data/Levels.json").
    static bool ReadFile(const std::string& fileName, std::string& out);

private:
    using ErasedLoad = std::function<std::shared_ptr<void>(const ResourceFile&)>;
    using IdOf = ObjectId (*)(const void*);
    using Validity = bool (*)(const void*, ObjectId);

    template <class T> static ObjectId ObjectIdOf(const void* asset) {
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<const T*>(asset)->id();
        else
            return ObjectId{};
    }
    // Cached scene objects can be deleted behind the cache's back (a world
    // reset); such an entry is loaded again.
    template <class T> static bool StillValid(const void* asset, ObjectId id) {
        if constexpr (std::is_base_of_v<Object, T>)
            return ObjectTable::IsAlive(id);
        else if constexpr (requires(const T& t) { t.IsValid(); })
            return static_cast<const T*>(asset)->IsValid();
        else
            return true;
    }

    static void AddLoader(std::type_index type, std::vector<std::string> extensions, ErasedLoad load, IdOf idOf,
                          Validity validity);
    static ResourceRequestPtr LoadAsyncErased(std::type_index type, std::string_view path);
    static bool ExistsErased(std::type_index type, std::string_view path);
    static void FinishRequests();
};

}  // namespace Engine
