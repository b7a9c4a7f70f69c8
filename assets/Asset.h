#pragma once
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/AssetBundle.h"
#include "assets/AssetBundleWebRequest.h"
#include "assets/IAsset.h"
#include "assets/StreamingAssets.h"
#include "engine/content/ResourceRequest.h"
#include "engine/content/Resources.h"
#include "engine/routine/Routines.h"

namespace Engine {
class Component;
}

namespace Quillmoor {

// The component that hosts the routines sending bundle requests (the save-data
// manager); null when there is none, and the request is then sent directly.
Engine::Component* AssetRequestHost();

// Lower-case ASCII, as bundle names are written.
inline std::string ToLowerAscii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// One load by path of an asset of type T, shared by every requester of that
// path. Loaded at once with Load(), or step by step with LoadProcess() from
// the resource store or, with isUseBundle, from an asset bundle.
template <class T>
class Asset final : public IAsset {
public:
    enum class Error { None = 0, FileNotFound = 1, InvalidCast = 2, Unknown = 3 };

    Asset(std::string path, Callback onCompleteLoad, Callback onError) : _path(std::move(path)) {
        AddLoadCount(std::move(onCompleteLoad), std::move(onError));
    }

    const std::string& Path() const override { return _path; }
    bool IsCompleteLoad() const override { return _isCompleteLoad; }

    void AddLoadCount(Callback onCompleteLoad, Callback onError) override {
        if (onCompleteLoad) _onCompleteLoad.push_back(std::move(onCompleteLoad));
        if (onError) _onError.push_back(std::move(onError));
        ++_loadCount;
    }

    // The load has not begun and has not failed.
    bool IsNeedRequestLoad() const {
        return _error == Error::None && !_loadedAsset && !_resourceRequest && !_webRequest;
    }

    // The path without extension (a name without folder gets "/" in front);
    // with isUseBundle, the address of the bundle that holds it.
    std::string GetLoadPath() const {
        const auto slash = _path.rfind('/');
        const std::string directory = slash == std::string::npos ? std::string() : _path.substr(0, slash);
        std::string file = slash == std::string::npos ? _path : _path.substr(slash + 1);
        if (auto dot = file.rfind('.'); dot != std::string::npos) file.erase(dot);
        std::string base = directory + "/" + file;
        if (!isUseBundle) return base;
        return StreamingAssets::AssetBundleUri(ToLowerAscii(base) + ".bundle");
    }

    // Loads from the resource store at once, without callbacks (also with
    // isUseBundle). Does nothing once the load has begun or finished.
    void Load() {
        if (!IsNeedRequestLoad()) return;
        _loadedAsset = Engine::Resources::Load<T>(GetLoadPath());
        if (!_loadedAsset)
            _error = Error::FileNotFound;
        else
            _isCompleteLoad = true;
    }

    void LoadProcess() override {
        if (IsNeedRequestLoad()) {
            if (isUseBundle) {
                if (!StreamingAssets::IsSafeRelativeName(_path)) {
                    // A name that climbs out of the bundle folder reads nothing.
                    Fail(Error::FileNotFound, true);
                    return;
                }
                _webRequest = AssetBundleWebRequest::GetAssetBundle(GetLoadPath(), 0);
                if (Engine::Component* host = AssetRequestHost())
                    Engine::Routines::Start(host, SendRequestAsync(_webRequest));
                else
                    _webRequest->SendWebRequest();
            } else {
                _resourceRequest = Engine::Resources::LoadAsync<T>(GetLoadPath());
                if (!_resourceRequest) {
                    Fail(Error::FileNotFound, true);
                    return;
                }
            }
        }
        // The request may already be done.
        std::shared_ptr<T> result;
        if (isUseBundle) {
            if (!_webRequest) {
                Fail(Error::Unknown, true);
                return;
            }
            if (!_webRequest->isDone()) return;
            const auto& bundle = _webRequest->assetBundle();
            if (!bundle) {
                Fail(Error::FileNotFound, false);
                return;
            }
            result = bundle->template LoadAsset<T>(ToLowerAscii("Assets/App/Bundles/Resources/" + _path));
        } else {
            if (!_resourceRequest) {
                Fail(Error::Unknown, true);
                return;
            }
            if (!_resourceRequest->isDone()) return;
            if (!_resourceRequest->asset()) {
                Fail(Error::FileNotFound, false);
                return;
            }
            result = _resourceRequest->template assetAs<T>();
        }
        _loadedAsset = std::move(result);
        if (!_loadedAsset) {
            Fail(Error::InvalidCast, false);
            return;
        }
        _isCompleteLoad = true;
        // Copied: a callback may request more loads of this path.
        auto callbacks = _onCompleteLoad;
        for (auto& c : callbacks) c();
    }

    bool IsCompleteLoadProcess() const override { return _isCompleteLoad || IsError(); }
    bool IsError() const { return _error != Error::None; }
    Error error() const { return _error; }
    std::int32_t loadCount() const { return _loadCount; }
    const std::shared_ptr<T>& Get() const { return _loadedAsset; }
    // Nothing to stop: a load that has begun runs to its end.
    void Cancel() {}

    const Engine::ResourceRequestPtr& resourceRequest() const { return _resourceRequest; }
    const std::shared_ptr<AssetBundleWebRequest>& webRequest() const { return _webRequest; }

    // Sends the bundle request and waits until it is done. Holds the request
    // itself, not this Asset, so it never outlives what it uses.
    static Engine::Routine SendRequestAsync(std::shared_ptr<AssetBundleWebRequest> request) {
        request->SendWebRequest();
        co_await Engine::WaitFor(request);
    }

    bool isUseBundle = false;

private:
    void Fail(Error error, bool notify) {
        _error = error;
        if (!notify) return;
        auto callbacks = _onError;
        for (auto& c : callbacks) c();
    }

    std::string _path;
    bool _isCompleteLoad = false;
    std::int32_t _loadCount = 0;
    Engine::ResourceRequestPtr _resourceRequest;
    std::shared_ptr<AssetBundleWebRequest> _webRequest;
    std::shared_ptr<T> _loadedAsset;
    Error _error = Error::None;
    std::vector<Callback> _onCompleteLoad;
    std::vector<Callback> _onError;
};

}  // namespace Quillmoor
