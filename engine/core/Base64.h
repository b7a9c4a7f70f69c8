#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

// The standard alphabet with padding (RFC 4648, section 4), as the online
// board's JSON carries recorded runs. Decoding is strict: a length that is not
// a multiple of four, a character outside the alphabet, padding anywhere but
// at the end, or bits left over in the last character are refused, so one
// text has one meaning.
class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);
    static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace Engine
