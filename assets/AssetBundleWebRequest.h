#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/AsyncOperation.h"

namespace Quillmoor {

class AssetBundle;

// A request for an asset bundle by address. Only local files ("file:///...")
// are served: the file is read in the Begin stage of a frame after the one
// that sent the request, and the request is done then.
class AssetBundleWebRequest : public Engine::AsyncOperation,
                              public std::enable_shared_from_this<AssetBundleWebRequest> {
public:
    // `crc` 0 checks nothing. Bundles built for this game carry no checksum, so
    // a request that asks for a check fails rather than passing unchecked.
    static std::shared_ptr<AssetBundleWebRequest> GetAssetBundle(std::string uri, std::uint32_t crc);

    explicit AssetBundleWebRequest(std::string uri, std::uint32_t crc) : _uri(std::move(uri)), _crc(crc) {}

    // Starts the request; a second call does nothing. The request must be held
    // by a shared_ptr (GetAssetBundle makes it so).
    void SendWebRequest();

    const std::string& uri() const { return _uri; }
    bool isSent() const { return _sent; }
    // The bundle once done; null when the file was missing or no archive.
    const std::shared_ptr<AssetBundle>& assetBundle() const { return _assetBundle; }
    // Why it failed; empty on success or while running.
    const std::string& error() const { return _error; }

private:
    static void FinishRequests();
    void Finish();

    std::string _uri;
    std::uint32_t _crc = 0;
    bool _sent = false;
    std::int64_t _frame = 0;
    std::shared_ptr<AssetBundle> _assetBundle;
    std::string _error;
};

}  // namespace Quillmoor
