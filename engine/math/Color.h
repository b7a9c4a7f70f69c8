/*
 * Holds a colour as four floats, with arithmetic, blending and conversion to and from bytes and
 * hex text. Arithmetic treats alpha like the other channels and lets values leave [0, 1];
 * conversion to bytes clamps them. Color32.h merely declares its constructor from Color, so the
 * body stands here, where Color is complete, and code making that conversion must include this
 * header.
 */
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Color32.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"

namespace Engine {

// Linear float RGBA colour, nominally in [0, 1] (not clamped by arithmetic).
// Default-constructs to (0, 0, 0, 0) like a plain struct; Color(r, g, b) has a = 1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    // Dividing by 255 maps 0 to 0 and 255 to exactly 1; ColorChannelToByte turns the result back
    // into the same byte.
    constexpr explicit Color(Color32 c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    constexpr explicit Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr explicit operator Vector4() const { return {r, g, b, a}; }

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    // The fractions are the bytes over 255: EB is 235, and 235 / 255 is 0.92156863.
    static constexpr Color yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }  // #FFEB04
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }

    // A t outside [0, 1] runs past the ends: from 0.2 to 0.4, t = 2 gives 0.6.
    static constexpr Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

    // Parses "#RRGGBB" or "#RRGGBBAA" (hex digits, either case; the '#' is
    // optional). Anything else — wrong length, non-hex characters, empty — gives
    // std::nullopt. Alpha defaults to 1 for the 6-digit form.
    static std::optional<Color> FromHex(std::string_view hex);
    // "#RRGGBBAA", upper case, channels clamped and rounded.
    std::string ToHex() const;
    Color32 ToColor32() const { return Color32(*this); }

    // Alpha adds too: two opaque colours sum to alpha 2.
    friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend constexpr Color operator*(float s, Color x) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend constexpr Color operator/(Color x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
    // Exact comparison, so results of arithmetic that differ by rounding are unequal; ApproxEqual
    // allows for that.
    friend constexpr bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
    friend constexpr bool operator!=(Color x, Color y) { return !(x == y); }
    // eps bounds each channel by itself, inclusively, not the sum of the differences.
    static constexpr bool ApproxEqual(Color x, Color y, float eps = 1e-5f) {
        return Mathf::Abs(x.r - y.r) <= eps && Mathf::Abs(x.g - y.g) <= eps && Mathf::Abs(x.b - y.b) <= eps &&
               Mathf::Abs(x.a - y.a) <= eps;
    }
};

namespace detail {
// 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, which the cast cuts to 255; the clamp keeps the
// value within a byte.
constexpr std::uint8_t ColorChannelToByte(float v) {
    // Clamp, then round half up (v >= 0 here).
    return static_cast<std::uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}
}  // namespace detail

constexpr Color32::Color32(const Color& c)
    : r(detail::ColorChannelToByte(c.r)), g(detail::ColorChannelToByte(c.g)), b(detail::ColorChannelToByte(c.b)), a(detail::ColorChannelToByte(c.a)) {}

}  // namespace Engine
