#pragma once
// The transport forms of a recorded run: base64 inside the JSON of a
// submission, zlib-compressed in the store.
#include <cstddef>
#include <optional>
#include <string>

namespace Vornik::Board {

class RunCodec {
public:
    // Strict base64 (RFC 4648, padding required); empty on any other byte.
    static std::optional<std::string> DecodeBase64(const std::string& text);
    static std::string EncodeBase64(const std::string& bytes);
    static std::string Compress(const std::string& bytes);
    // Empty when the data is damaged or would inflate beyond `limit` bytes.
    static std::optional<std::string> Decompress(const std::string& data, std::size_t limit);
};

}  // namespace Vornik::Board
