#pragma once
#include <cstddef>
#include <span>
#include <string>

namespace Engine {

// A text or data file from the resource store (.txt, .json, .bytes), as text
// and as the same bytes.
class TextAsset {
public:
    TextAsset(std::string path, std::string data) : _path(std::move(path)), _data(std::move(data)) {}

    const std::string& path() const { return _path; }
    const std::string& text() const { return _data; }
    std::span<const std::byte> bytes() const { return std::as_bytes(std::span(_data.data(), _data.size())); }

private:
    std::string _path;
    std::string _data;
};

}  // namespace Engine
