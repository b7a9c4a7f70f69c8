/*
 * Holds the number and colour conversions that the field codecs share. Floats leave as the double
 * of their shortest decimal, and fixed-size number arrays are checked for length and type before
 * their values are used. Errors go through the ReadContext, which throws, so code after a Fail
 * does not run.
 */
#include "engine/reflect/FieldCodec.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace Engine {
namespace FieldCodecDetail {

double FloatForJson(float value) {
    char buf[64];
#ifdef __EMSCRIPTEN__
    // The browser toolchain's libc++ has no floating-point to_chars. The
    // correctly rounded decimal of the fewest digits that reads back as the
    // same float is the shortest form to_chars writes, so the double is the same.
    for (int digits = 1; digits <= 9; ++digits) {
        // Nine significant digits are enough to tell any two floats apart. A NaN never equals
        // itself, so it falls through to the plain conversion.
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) return std::strtod(buf, nullptr);
    }
    return static_cast<double>(value);
#else
    // One byte is held back for the terminator that strtod needs.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, value);
    if (ec != std::errc{}) return static_cast<double>(value);
    *end = '\0';
    return std::strtod(buf, nullptr);
#endif
}

const char* JsonTypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        default: return "a value of another kind";
    }
}

void ReadNumbers(const Json& value, float* out, std::size_t count, ReadContext& context, const char* what) {
    // The message gives the entry count for an array of the wrong length, and the kind of value
    // for anything else.
    if (!value.is_array() || value.size() != count)
        context.Fail(std::string("expected ") + what + ", found " +
                     (value.is_array() ? std::to_string(value.size()) + " entries" : JsonTypeName(value)));
    for (std::size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) {
            // Adds the entry to the place named in the message. No Leave follows, since Fail
            // throws.
            context.Enter(i);
            context.Fail(std::string("expected a number, found ") + JsonTypeName(value[i]));
        }
        // Entries before a bad one have already been stored by then, so callers pass a local
        // buffer and assign their target afterwards.
        out[i] = static_cast<float>(value[i].get<double>());
    }
}

Json NumberArray(const float* values, std::size_t count) {
    Json a = Json::array();
    for (std::size_t i = 0; i < count; ++i) a.push_back(FloatForJson(values[i]));
    return a;
}

}  // namespace FieldCodecDetail

void FieldCodec<Color>::Read(const Json& j, Color& out, ReadContext& context) {
    if (j.is_string()) {
        auto c = Color::FromHex(j.get<std::string>());
        if (!c) context.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + j.get<std::string>() + "\"");
        out = *c;
        return;
    }
    // Three entries mean an opaque colour. Any other value goes on to the four-entry read, whose
    // failure message also covers wrong kinds and lengths.
    if (j.is_array() && j.size() == 3) {
        float v[3];
        FieldCodecDetail::ReadNumbers(j, v, 3, context, "[r, g, b]");
        out = Color(v[0], v[1], v[2], 1.0f);
        return;
    }
    float v[4];
    FieldCodecDetail::ReadNumbers(j, v, 4, context, "a colour [r, g, b, a] or \"#rrggbb[aa]\"");
    out = Color(v[0], v[1], v[2], v[3]);
}

}  // namespace Engine
