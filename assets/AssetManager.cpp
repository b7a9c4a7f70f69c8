/*
 * Moves asset requests from the loading table to the loaded table, and downloads asset bundles
 * together with the bundles they depend on. Awake starts UpdateAsync, which once per frame steps
 * the requests still loading and passes the finished ones to MoveToLoaded. Find looks in both
 * tables, so callers see a request wherever it currently stands. Bundle downloads use neither
 * table: SetupAssetBundleManifest has to succeed first, because Bundle::Download reads its
 * dependencies from the manifest, and downloaded bundles are collected through a callback.
 */
#include "assets/AssetManager.h"

#include <stdexcept>

#include "core/GlobalDataManager.h"
#include "engine/core/Log.h"

namespace Quillmoor {

Engine::Component* AssetRequestHost() { return GlobalDataManager::instance(); }

AssetManager::AssetManager() {
    _loadingRequests.reserve(128);
    _loadedRequests.reserve(128);
}

void AssetManager::Awake() {
    BehaviourBase::Awake();
    Engine::Routines::Start(this, UpdateAsync());
}

// The pointer leads into a table entry. It survives a rehash but not the erase in MoveToLoaded, so
// don't hold it while requests are being stepped.
const std::shared_ptr<IAsset>* AssetManager::Find(const std::string& path) const {
    if (auto it = _loadedRequests.find(path); it != _loadedRequests.end()) return &it->second;
    if (auto it = _loadingRequests.find(path); it != _loadingRequests.end()) return &it->second;
    return nullptr;
}

void AssetManager::MoveToLoaded(const std::string& path) {
    auto it = _loadingRequests.find(path);
    // A completion callback may have called Load for this path and moved the request already,
    // which leaves nothing to do here.
    if (it == _loadingRequests.end()) return;
    _loadedRequests.insert_or_assign(path, std::move(it->second));
    _loadingRequests.erase(it);
}

Engine::Routine AssetManager::UpdateAsync() {
    while (_isUpdate) {
        if (!_loadingRequests.empty()) {
            // Stepped from a copy: a completion callback may request further
            // paths, which would change the table under the walk.
            std::vector<std::shared_ptr<IAsset>> walking;
            walking.reserve(_loadingRequests.size());
            for (const auto& [path, request] : _loadingRequests) walking.push_back(request);
            std::vector<std::shared_ptr<IAsset>> completed;
            completed.reserve(walking.size());
            for (const auto& request : walking) {
                request->LoadProcess();
                if (request->IsCompleteLoadProcess()) completed.push_back(request);
            }
            for (const auto& request : completed) MoveToLoaded(request->Path());
        }
        co_await Engine::EndOfFrame();
    }
}

Engine::Routine AssetManager::WaitFinished(std::shared_ptr<IAsset> request) {
    // The parameter keeps the request alive; the predicate captures only a raw
    // pointer because GCC 12 mishandles awaited temporaries whose captures have
    // destructors.
    const IAsset* watched = request.get();
    auto finished = Engine::WaitUntil([watched] { return watched->IsCompleteLoadProcess(); });
    co_await finished;
}

void AssetManager::SetupAssetBundleManifest() {
    AssetBundleManifest::RegisterLoader();
    auto bundle = AssetBundle::LoadFromFile(StreamingAssets::path() + "/AssetBundles/AssetBundles");
    // Without the bundle the manifest member stays as it was; if it was never set, later bundle
    // downloads throw.
    if (!bundle) {
        Engine::Log::Warning("AssetBudleが見つかりません");
        return;
    }
    _assetBundleManifest = bundle->LoadAsset<::Quillmoor::AssetBundleManifest>("assetbundlemanifest");
}

Engine::Routine AssetManager::DownloadAssetBundleAsync(std::string path) {
    auto bundle = std::make_shared<Bundle>();
    // The manager may be gone by the time a bundle is reported.
    Engine::Ref<AssetManager> self(this);
    Bundle::OnLoadComplete report = [self](const std::shared_ptr<Bundle>& done) {
        if (AssetManager* m = self.get()) m->_asssetBundles.push_back(done);
    };
    co_await bundle->DownloadAsync(std::move(path), std::move(report));
}

std::string AssetManager::Bundle::BundleFileName(const std::string& bundleName) {
    const std::string name = ToLowerAscii(bundleName);
    // Splitting off the folder first means that only a dot in the file part is cut:
    // "Fx.v2/Fire.a.dat" gives "fx.v2/fire.a.bundle".
    const auto slash = name.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : name.substr(0, slash);
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (auto dot = file.rfind('.'); dot != std::string::npos) file.erase(dot);
    return ToLowerAscii(directory + "/" + file + ".bundle");
}

Engine::Routine AssetManager::Bundle::DownloadAsync(std::string bundleName, OnLoadComplete onLoadComplete) {
    co_await Download(std::move(bundleName), std::move(onLoadComplete), {});
}

Engine::Routine AssetManager::Bundle::Download(std::string bundleName, OnLoadComplete onLoadComplete,
                                               std::vector<std::string> chain) {
    // Holds this bundle through every suspension below even if the caller drops it, and is what
    // the callback receives.
    auto keep = shared_from_this();
    const std::string name = BundleFileName(bundleName);
    if (!StreamingAssets::IsSafeRelativeName(name))
        throw std::invalid_argument("asset bundle name leaves the bundle folder: " + bundleName);
    AssetManager* manager = AssetManager::instance();
    if (!manager) throw std::logic_error("no AssetManager to download asset bundle " + name);
    if (!manager->AssetBundleManifest())
        throw std::logic_error("asset bundle manifest not set up before downloading " + name);
    const std::vector<std::string> dependencies = manager->AssetBundleManifest()->GetAllDependencies(name);
    // The own name goes in before the dependencies are walked, so a ring ends: if a needs b and b
    // needs a, b sees the chain {a, b} and skips a. Each call gets its own copy, so a chain names
    // only the bundles above it, not those of sibling branches.
    chain.push_back(name);
    for (const auto& dependency : dependencies) {
        // The chain holds normalised names, so the dependency has to be normalised before
        // comparing.
        if (std::find(chain.begin(), chain.end(), BundleFileName(dependency)) != chain.end()) continue;
        auto bundle = std::make_shared<Bundle>();
        co_await bundle->Download(dependency, onLoadComplete, chain);
        _dependencies.push_back(std::move(bundle));
    }
    _webRequest = AssetBundleWebRequest::GetAssetBundle(StreamingAssets::AssetBundleUri(name), 0);
    _webRequest->SendWebRequest();
    co_await Engine::WaitFor(_webRequest);
    _assetBundle = _webRequest->assetBundle();
    // A download that yields no bundle goes unreported and does not throw here, so callers have to
    // check assetBundle().
    if (_assetBundle && onLoadComplete) onLoadComplete(keep);
}

}  // namespace Quillmoor
