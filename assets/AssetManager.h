#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/Asset.h"
#include "assets/AssetBundle.h"
#include "assets/AssetBundleManifest.h"
#include "assets/AssetBundleWebRequest.h"
#include "assets/IAsset.h"
#include "core/SingletonBehaviour.h"
#include "engine/routine/Routines.h"

namespace Quillmoor {

// The one entry point for loading assets by path. Every path gets one request,
// kept for the run, so an asset is loaded once and every later caller gets the
// same request. Requests wait in the loading table until a per-frame routine
// (or a synchronous Load) finishes them, then move to the loaded table.
class AssetManager : public SingletonBehaviour<AssetManager> {
public:
    using Callback = IAsset::Callback;
    using Table = std::unordered_map<std::string, std::shared_ptr<IAsset>>;

    // One downloaded asset bundle and those it needed.
    class Bundle : public std::enable_shared_from_this<Bundle> {
    public:
        using OnLoadComplete = std::function<void(const std::shared_ptr<Bundle>&)>;

        // Downloads the bundle `bundleName` ("Effects/Fire.dat" is
        // "effects/fire.bundle") after every bundle it depends on, reporting
        // each downloaded bundle, dependencies first, to `onLoadComplete`.
        // Throws (faulting the routine) without an asset manager or manifest,
        // or for a name that leaves the bundle folder. The bundle must be held
        // by a shared_ptr.
        Engine::Routine DownloadAsync(std::string bundleName, OnLoadComplete onLoadComplete);

        // The bundle file name for `bundleName`, lower case, ending in ".bundle".
        static std::string BundleFileName(const std::string& bundleName);

        const std::shared_ptr<AssetBundleWebRequest>& webRequest() const { return _webRequest; }
        const std::vector<std::shared_ptr<Bundle>>& dependencies() const { return _dependencies; }
        const std::shared_ptr<AssetBundle>& assetBundle() const { return _assetBundle; }

    private:
        // `chain`: the bundles being downloaded around this one, which a ring
        // of dependencies would otherwise ask for again without end.
        Engine::Routine Download(std::string bundleName, OnLoadComplete onLoadComplete,
                                 std::vector<std::string> chain);

        std::shared_ptr<AssetBundleWebRequest> _webRequest;
        std::vector<std::shared_ptr<Bundle>> _dependencies;
        std::shared_ptr<AssetBundle> _assetBundle;
    };

    AssetManager();

    // Loads `path` at once (or takes the cached request) and returns the
    // request; Get() is null when it failed. Calls neither callback. Null when
    // the path was first requested as another asset type. A request whose
    // asynchronous load is already under way is returned as it stands and is
    // finished by the per-frame routine.
    template <class T>
    std::shared_ptr<Asset<T>> Load(const std::string& path, Callback onComplete = {}, Callback onError = {}) {
        auto request = RequestLoad<T>(path, std::move(onComplete), std::move(onError));
        if (!request) return nullptr;
        if (_loadingRequests.contains(path)) {
            request->Cancel();
            request->Load();
            if (request->IsCompleteLoadProcess()) MoveToLoaded(request->Path());
        } else {
            request->Load();
        }
        return request;
    }

    // The request for `path`, counting one more requester; a new one waits in
    // the loading table for the per-frame routine. Null when the path was
    // first requested as another asset type.
    template <class T>
    std::shared_ptr<Asset<T>> RequestLoad(const std::string& path, Callback onComplete = {}, Callback onError = {}) {
        if (const std::shared_ptr<IAsset>* found = Find(path)) {
            (*found)->AddLoadCount(std::move(onComplete), std::move(onError));
            return std::dynamic_pointer_cast<Asset<T>>(*found);
        }
        auto request = std::make_shared<Asset<T>>(path, std::move(onComplete), std::move(onError));
        _loadingRequests.emplace(path, request);
        return request;
    }

    // A finished request for `path`; null while loading, when absent or of another type.
    template <class T> std::shared_ptr<Asset<T>> GetAsset(const std::string& path) const {
        auto found = _loadedRequests.find(path);
        return found == _loadedRequests.end() ? nullptr : std::dynamic_pointer_cast<Asset<T>>(found->second);
    }

    // Requests `path` and waits until that request has finished.
    template <class T> Engine::Routine RequestLoadAsync(std::string path) {
        auto request = RequestLoad<T>(path);
        if (!request) co_return;  // held as another type: nothing of T will come
        co_await WaitFinished(request);
    }
    // The same, loading from an asset bundle.
    template <class T> Engine::Routine RequestLoadBundleAsync(std::string path) {
        auto request = RequestLoad<T>(path);
        if (!request) co_return;
        request->isUseBundle = true;
        co_await WaitFinished(request);
    }

    bool IsLoading() const { return !_loadingRequests.empty(); }
    // The finished requests.
    const Table& LoadingRequest() const { return _loadedRequests; }
    const std::shared_ptr<::Quillmoor::AssetBundleManifest>& AssetBundleManifest() const {
        return _assetBundleManifest;
    }
    // Every bundle that a bundle download has reported.
    const std::vector<std::shared_ptr<Bundle>>& assetBundles() const { return _asssetBundles; }

    // Reads the manifest from the bundle "AssetBundles/AssetBundles" in the
    // streaming-assets folder. Needed before any bundle download.
    void SetupAssetBundleManifest();
    // Downloads a bundle with its dependencies, keeping each in assetBundles().
    Engine::Routine DownloadAssetBundleAsync(std::string path);

protected:
    void Awake() override;

private:
    Engine::Routine UpdateAsync();
    static Engine::Routine WaitFinished(std::shared_ptr<IAsset> request);
    void MoveToLoaded(const std::string& path);
    // The request for `path` in either table; null when there is none.
    const std::shared_ptr<IAsset>* Find(const std::string& path) const;

    Table _loadingRequests;
    Table _loadedRequests;
    std::shared_ptr<::Quillmoor::AssetBundleManifest> _assetBundleManifest;
    std::vector<std::shared_ptr<Bundle>> _asssetBundles;
    bool _isUpdate = true;
};

}  // namespace Quillmoor
