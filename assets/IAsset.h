#pragma once
#include <functional>
#include <string>

namespace Quillmoor {

// A load by path as the asset manager's tables hold it, whatever the asset type.
class IAsset {
public:
    using Callback = std::function<void()>;

    virtual ~IAsset() = default;
    // The key under which the request is stored.
    virtual const std::string& Path() const = 0;
    // The asset has been obtained.
    virtual bool IsCompleteLoad() const = 0;
    // One more requester; either callback may be empty.
    virtual void AddLoadCount(Callback onCompleteLoad, Callback onError) = 0;
    // One step of the asynchronous load, polled once per frame.
    virtual void LoadProcess() = 0;
    // Finished, with the asset or with an error.
    virtual bool IsCompleteLoadProcess() const = 0;
};

}  // namespace Quillmoor
