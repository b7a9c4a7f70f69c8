#include "assets/AssetBundle.h"

#ifndef __EMSCRIPTEN__
#include <physfs.h>
#endif

#include <filesystem>
#include <map>

#include "engine/core/Log.h"

namespace Quillmoor {

namespace {

// The file system mounts an archive once per host path, so bundles of the same
// file share its mount, and the last one to go unmounts it.
struct Mount {
    std::string mountPoint;
    int users = 0;
};

std::map<std::string, Mount>& Mounts() {
    static auto* mounts = new std::map<std::string, Mount>();
    return *mounts;
}

#ifndef __EMSCRIPTEN__
int nextMountNumber = 0;
#endif

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& hostPath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(hostPath, ec)) return nullptr;
#ifdef __EMSCRIPTEN__
    // The browser build reads its content without PhysFS, which is what opens
    // archives; the game ships none, so a bundle there is reported and skipped.
    Engine::Log::Warning("AssetBundle: '{}' cannot be opened: archives are not read in the browser", hostPath);
    return nullptr;
#else
    // Makes sure the store (and with it the file system) is up.
    Engine::Resources::SearchPath();
    auto& mounts = Mounts();
    auto it = mounts.find(hostPath);
    if (it == mounts.end()) {
        std::string mountPoint = "AssetBundleMounts/" + std::to_string(++nextMountNumber);
        // Appended, so a bundle can never shadow the content.
        if (!PHYSFS_mount(hostPath.c_str(), mountPoint.c_str(), 1)) {
            Engine::Log::Warning("AssetBundle: '{}' is no readable archive: {}", hostPath,
                                 PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
            return nullptr;
        }
        it = mounts.emplace(hostPath, Mount{std::move(mountPoint), 0}).first;
    }
    ++it->second.users;
    return std::shared_ptr<AssetBundle>(new AssetBundle(hostPath, it->second.mountPoint));
#endif
}

AssetBundle::~AssetBundle() {
    auto& mounts = Mounts();
    auto it = mounts.find(_hostPath);
    if (it == mounts.end() || --it->second.users > 0) return;
#ifndef __EMSCRIPTEN__
    if (PHYSFS_isInit()) PHYSFS_unmount(_hostPath.c_str());
#endif
    mounts.erase(it);
}

std::string AssetBundle::ContentPath(std::string_view assetName) const {
    auto normal = Engine::Resources::NormalizePath(assetName);
    return normal ? _mountPoint + "/" + *normal : std::string();
}

bool AssetBundle::Contains(std::string_view assetName) const {
    auto inside = ContentPath(assetName);
    return !inside.empty() && Engine::Resources::Exists(inside);
}

}  // namespace Quillmoor
