#include "assets/AssetBundle.h"

#include <physfs.h>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace Quillmoor {

namespace {
int nextBundleNumber = 0;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in.good() && !in.eof()) return nullptr;
    return LoadFromMemory(std::move(bytes).str(), hostPath);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, const std::string& name) {
    if (bytes.empty()) return nullptr;
    // Makes sure the store (and with it the file system) is up.
    Engine::Resources::SearchPath();
    const int number = ++nextBundleNumber;
    std::string mountPoint = "AssetBundleMounts/" + std::to_string(number);
    std::string archiveId = "assetbundle-" + std::to_string(number) + ".zip";
    auto buffer = std::make_shared<std::string>(std::move(bytes));
    // Appended, so a bundle can never shadow the content.
    if (!PHYSFS_mountMemory(buffer->data(), buffer->size(), nullptr, archiveId.c_str(), mountPoint.c_str(), 1)) {
        Engine::Log::Warning("AssetBundle: '{}' is no readable archive: {}", name,
                             PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
        return nullptr;
    }
    return std::shared_ptr<AssetBundle>(
        new AssetBundle(name, std::move(mountPoint), std::move(archiveId), std::move(buffer)));
}

AssetBundle::AssetBundle(std::string name, std::string mountPoint, std::string archiveId,
                         std::shared_ptr<std::string> bytes)
    : _name(std::move(name)), _mountPoint(std::move(mountPoint)), _archiveId(std::move(archiveId)),
      _bytes(std::move(bytes)) {}

AssetBundle::~AssetBundle() {
    if (PHYSFS_isInit()) PHYSFS_unmount(_archiveId.c_str());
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
