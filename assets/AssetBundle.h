#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/Resources.h"

namespace Quillmoor {

// An opened asset bundle: a .zip archive whose files load through the
// resource store's loaders by their names inside the archive
// ("assets/app/bundles/resources/prefabs/effects/fire.prefab"). The archive
// stays mounted, out of the way of the content, while the bundle lives.
class AssetBundle {
public:
    // Null when the file cannot be read or is no archive.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& hostPath);
    // The same from the archive's bytes; `name` is for messages.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes, const std::string& name);

    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    const std::string& name() const { return _name; }
    // Whether the archive has a file for `assetName` (with or without extension).
    bool Contains(std::string_view assetName) const;
    // The asset of type T named `assetName`; null when there is none.
    template <class T> std::shared_ptr<T> LoadAsset(std::string_view assetName) const {
        auto inside = ContentPath(assetName);
        return inside.empty() ? nullptr : Engine::Resources::Load<T>(inside);
    }

private:
    AssetBundle(std::string name, std::string mountPoint, std::string archiveId, std::shared_ptr<std::string> bytes);
    // The store path of a file inside this bundle; empty for a name that would leave it.
    std::string ContentPath(std::string_view assetName) const;

    std::string _name;
    std::string _mountPoint;
    std::string _archiveId;
    std::shared_ptr<std::string> _bytes;  // the archive reads from these while mounted
};

}  // namespace Quillmoor
