#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor {

// Which bundles each bundle needs, as the bundle build writes it: a JSON file
//   {"bundles": {"effects/fire.bundle": {"dependencies": ["shared/fx.bundle"]}}}
// stored as "assetbundlemanifest.json" in the manifest bundle.
class AssetBundleManifest {
public:
    // Null (with an error naming `source`) for malformed text.
    static std::shared_ptr<AssetBundleManifest> FromJson(std::string_view text, std::string_view source);
    // Lets the resource store (and so bundles) load manifests from ".manifest"
    // and ".json" files. Calling it again does nothing new.
    static void RegisterLoader();

    // Every bundle named in the manifest, in name order.
    std::vector<std::string> GetAllAssetBundles() const;
    // The bundles `bundleName` names itself.
    std::vector<std::string> GetDirectDependencies(const std::string& bundleName) const;
    // Those and theirs in turn, depth first, each once, never `bundleName` itself.
    std::vector<std::string> GetAllDependencies(const std::string& bundleName) const;

private:
    std::map<std::string, std::vector<std::string>> _dependencies;
};

}  // namespace Quillmoor
