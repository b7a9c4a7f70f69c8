#pragma once
#include <cstdint>

namespace Engine {

struct Color;

// 8-bit-per-channel RGBA colour. Default-constructs to (0, 0, 0, 0).
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    // Each channel clamped to [0, 1] and rounded to the nearest of 0..255.
    // Defined in Color.h.
    constexpr explicit Color32(const Color& c);

    // Packed as 0xRRGGBBAA.
    constexpr std::uint32_t ToRGBA() const {
        return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | std::uint32_t{a};
    }
    static constexpr Color32 FromRGBA(std::uint32_t v) {
        return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    }
    // Channels interpolated in 8-bit space, t clamped to [0, 1].
    static Color32 Lerp(Color32 a, Color32 b, float t);

    friend constexpr bool operator==(Color32, Color32) = default;
};

}  // namespace Engine
