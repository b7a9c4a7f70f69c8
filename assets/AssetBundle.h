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

    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // The host path of the archive.
    const std::string& name() const { return _hostPath; }
    // Whether the archive has a file for `assetName` (with or without extension).
    bool Contains(std::string_view assetName) const;
    // The asset of type T named `assetName`; null when there is none.
    template <class T> std::shared_ptr<T> LoadAsset(std::string_view assetName) const {
        auto inside = ContentPath(assetName);
        return inside.empty() ? nullptr : Engine::Resources::Load<T>(inside);
    }

private:
    AssetBundle(std::string hostPath, std::string mountPoint)
        : _hostPath(std::move(hostPath)), _mountPoint(std::move(mountPoint)) {}
    // The store path of a file inside this bundle; empty for a name that would leave it.
    std::string ContentPath(std::string_view assetName) const;

    std::string _hostPath;
    std::string _mountPoint;
};

}  // namespace Quillmoor
