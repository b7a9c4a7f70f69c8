/*
 * Reads the JSON table of asset bundle dependencies and answers which bundles a given one needs.
 * FromJson fills the table once, called directly or through the loader that RegisterLoader adds to
 * the resource store, and the queries only read it. Just the direct dependencies are stored;
 * GetAllDependencies walks them to find the rest.
 */
#include "assets/AssetBundleManifest.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <set>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"

namespace Quillmoor {

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(std::string_view text, std::string_view source) {
    // With exceptions turned off, bad text gives a discarded value, which the test below turns
    // into an error and null.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    auto bundles = json.is_object() ? json.find("bundles") : json.end();
    if (json.is_discarded() || !json.is_object() || bundles == json.end() || !bundles->is_object()) {
        Engine::Log::Error("AssetBundleManifest: '{}' is no manifest (expected {{\"bundles\": {{...}}}})", source);
        return nullptr;
    }
    auto manifest = std::make_shared<AssetBundleManifest>();
    for (const auto& [name, entry] : bundles->items()) {
        // Creates the entry before looking at its contents, so a bundle without a usable
        // dependency list is still known, with none.
        auto& list = manifest->_dependencies[name];
        if (!entry.is_object()) continue;
        auto deps = entry.find("dependencies");
        if (deps == entry.end() || !deps->is_array()) continue;
        for (const auto& d : *deps)
            if (d.is_string()) list.push_back(d.get<std::string>());
    }
    return manifest;
}

void AssetBundleManifest::RegisterLoader() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Engine::Resources::RegisterLoader<AssetBundleManifest>(
        {".manifest", ".json"}, [](const Engine::ResourceFile& f) { return FromJson(f.data, f.fileName); });
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (const auto& [name, deps] : _dependencies) out.push_back(name);
    return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundleName) const {
    auto it = _dependencies.find(bundleName);
    // An unknown name gives an empty list, just like a bundle that needs nothing.
    return it == _dependencies.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundleName) const {
    std::vector<std::string> out;
    // Bundles may need each other in a ring; each is listed once.
    std::set<std::string> seen{bundleName};
    // If a needs b, and b needs a and c, walking from a gives b, c: a is in `seen` from the start,
    // which also ends the ring.
    std::function<void(const std::string&)> walk = [&](const std::string& name) {
        for (const auto& dep : GetDirectDependencies(name)) {
            if (!seen.insert(dep).second) continue;
            out.push_back(dep);
            walk(dep);
        }
    };
    walk(bundleName);
    return out;
}

}  // namespace Quillmoor
