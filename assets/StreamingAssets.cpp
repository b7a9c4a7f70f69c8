#include "assets/StreamingAssets.h"

#include <filesystem>

#include "engine/content/Resources.h"

namespace Quillmoor {

std::string StreamingAssets::path() {
    std::string root;
    if (!_override.empty()) {
        root = _override;
    } else {
        // The content root is mounted first and every later mount goes in front
        // of it, so it is the last folder searched.
        auto search = Engine::Resources::SearchPath();
        root = (search.empty() ? std::string(".") : search.back()) + "/StreamingAssets";
    }
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(root, ec);
    std::string out = ec ? root : absolute.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

void StreamingAssets::SetPath(std::string hostPath) { _override = std::move(hostPath); }

std::string StreamingAssets::AssetBundleUri(std::string_view name) {
    return "file:///" + path() + "/AssetBundles/" + std::string(name);
}

bool StreamingAssets::IsSafeRelativeName(std::string_view name) {
    return Engine::Resources::NormalizePath(name).has_value();
}

}  // namespace Quillmoor
