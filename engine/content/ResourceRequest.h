#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/AsyncOperation.h"

namespace Engine {

// An asynchronous load from the resource store. It finishes in the Begin stage
// of a later frame than the one it was made in; asset() is empty until then,
// and stays empty when the path could not be loaded.
class ResourceRequest : public AsyncOperation {
public:
    ResourceRequest(std::string path, std::type_index type) : _path(std::move(path)), _type(type) {}

    const std::string& path() const { return _path; }
    std::type_index assetType() const { return _type; }
    const std::shared_ptr<void>& asset() const { return _asset; }
    // The asset as T; empty when it was requested as another type.
    template <class T> std::shared_ptr<T> assetAs() const {
        return _type == typeid(T) ? std::static_pointer_cast<T>(_asset) : nullptr;
    }

private:
    friend class Resources;
    std::string _path;
    std::type_index _type;
    std::shared_ptr<void> _asset;
    std::int64_t _frame = 0;
};

using ResourceRequestPtr = std::shared_ptr<ResourceRequest>;

}  // namespace Engine
