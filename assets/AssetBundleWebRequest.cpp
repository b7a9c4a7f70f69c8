/*
 * Opens asset bundles from local files, in a later frame than the one that asked. SendWebRequest
 * stamps the request with the current frame and queues it in a shared list; a hook in the Begin
 * stage takes out the requests stamped in another frame and finishes them. Finish sets a bundle or
 * an error.
 */
#include "assets/AssetBundleWebRequest.h"

#include <vector>

#include "assets/AssetBundle.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Quillmoor {

namespace {

// The list shares ownership, so a sent request lives until it is finished even if its sender lets
// go of it.
std::vector<std::shared_ptr<AssetBundleWebRequest>>& Pending() {
    static auto* pending = new std::vector<std::shared_ptr<AssetBundleWebRequest>>();
    return *pending;
}

constexpr std::string_view kFileScheme = "file://";

}  // namespace

std::shared_ptr<AssetBundleWebRequest> AssetBundleWebRequest::GetAssetBundle(std::string uri, std::uint32_t crc) {
    return std::make_shared<AssetBundleWebRequest>(std::move(uri), crc);
}

void AssetBundleWebRequest::SendWebRequest() {
    if (_sent) return;
    _sent = true;
    _frame = Engine::Time::frameCount();
    // Stage hooks outlive world resets, so one is enough for the run.
    static const int hook = Engine::World::Get().AddStageHook(Engine::FrameStage::Begin, &FinishRequests);
    (void)hook;
    Pending().push_back(shared_from_this());
}

void AssetBundleWebRequest::FinishRequests() {
    auto& pending = Pending();
    if (pending.empty()) return;
    const auto frame = Engine::Time::frameCount();
    // Due requests leave the list before any is finished, so a send made while finishing can add
    // to the list without disturbing the loop.
    std::vector<std::shared_ptr<AssetBundleWebRequest>> due;
    std::erase_if(pending, [&](const std::shared_ptr<AssetBundleWebRequest>& r) {
        if (r->_frame == frame) return false;
        due.push_back(r);
        return true;
    });
    for (auto& r : due) r->Finish();
}

void AssetBundleWebRequest::Finish() {
    if (_crc != 0) {
        _error = "checksum checks are not supported: " + _uri;
    } else if (!_uri.starts_with(kFileScheme)) {
        _error = "only local files can be requested: " + _uri;
    } else {
        // "file:///" + an absolute path gives extra slashes; one is the root.
        std::string path = _uri.substr(kFileScheme.size());
        std::size_t slashes = path.find_first_not_of('/');
        path = slashes == std::string::npos ? std::string("/") : "/" + path.substr(slashes);
        _assetBundle = AssetBundle::LoadFromFile(path);
        if (!_assetBundle) _error = "no asset bundle at " + path;
    }
    // Comes last, so whoever sees the request done finds its result already set.
    MarkDone();
}

}  // namespace Quillmoor
