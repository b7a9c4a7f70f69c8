/*
 * Converts between bytes and text in groups of three bytes and four characters, using a 24-bit
 * number as the meeting point. The decoding table is computed from the encoding alphabet at
 * compile time, so the two directions agree. Decoding gives up at the first bad group and drops
 * what it had.
 */
#include "engine/core/Base64.h"

#include <array>

namespace Engine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Unlisted characters get -1 because 0 is a real value, that of 'A'.
constexpr std::array<int, 256> MakeValues() {
    std::array<int, 256> values{};
    for (int& v : values) v = -1;
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
    return values;
}
constexpr std::array<int, 256> kValues = MakeValues();

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        for (int shift : {18, 12, 6, 0}) text += kAlphabet[(v >> shift) & 63];
    }
    // One byte left fills two characters, two bytes fill three: 0x4D alone gives indexes 19 and
    // 16, hence "TQ==".
    if (const std::size_t left = bytes.size() - i; left > 0) {
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (left == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
        text += kAlphabet[(v >> 18) & 63];
        text += kAlphabet[(v >> 12) & 63];
        text += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // A third '=' counts only if the fourth is one too, so "ab=c" has padding 0 and its '='
        // fails the table lookup.
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            // Padded places shift in zeros, which keeps the real bytes at the top of the 24 bits.
            if (k >= 4 - padding) {
                v <<= 6;
                continue;
            }
            // The cast keeps the index from going negative where char is signed.
            const int value = kValues[static_cast<unsigned char>(text[i + k])];
            if (value < 0) return std::nullopt;  // outside the alphabet, or padding in the middle
            v = (v << 6) | static_cast<std::uint32_t>(value);
        }
        // Bits the padding stands for must be zero.
        if ((padding == 1 && (v & 0xFF) != 0) || (padding == 2 && (v & 0xFFFF) != 0)) return std::nullopt;
        bytes += static_cast<char>((v >> 16) & 0xFF);
        if (padding < 2) bytes += static_cast<char>((v >> 8) & 0xFF);
        if (padding < 1) bytes += static_cast<char>(v & 0xFF);
    }
    return bytes;
}

}  // namespace Engine
