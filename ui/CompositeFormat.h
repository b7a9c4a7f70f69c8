#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Quillmoor {

// Composite format strings, the format of the texts in the text tables:
// numbered items "{index[,alignment][:format]}" with "{{" and "}}" for
// literal braces. A format is a standard one (a letter and an optional
// precision: D, N, F, X, G) or a custom numeric pattern with up to three
// sections "positive;negative;zero" built from '0', '#', '.', ',', '%',
// quoted literals and '\' escapes. So "{0:#,0}" groups by three with commas
// and "{0:+#,0;-#,0;}" signs every value, zero taking the first section.
// Numbers round half away from zero; a value that rounds to zero shows no
// minus sign. Strings ignore the format; alignment pads any item (a negative
// alignment pads on the right).
//
// Malformed formats (unbalanced braces, an index without an argument, an
// integer-only format for a fraction) throw std::invalid_argument.
class CompositeFormat {
public:
    // One argument, viewed without copying: strings are borrowed for the call.
    struct Arg {
        enum class Kind : std::uint8_t { Int, UInt, Float, Double, String };
        Kind kind = Kind::Int;
        std::uint8_t size = 8;  // bytes of an integer, for hexadecimal of negative values
        std::int64_t i = 0;
        std::uint64_t u = 0;
        double d = 0.0;
        float f = 0.0f;
        std::string_view s;

        template <class T>
            requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>)
        static Arg From(T v) {
            Arg a;
            a.size = sizeof(T);
            if constexpr (std::is_signed_v<T>) {
                a.kind = Kind::Int;
                a.i = v;
            } else {
                a.kind = Kind::UInt;
                a.u = v;
            }
            return a;
        }
        static Arg From(float v) {
            Arg a;
            a.kind = Kind::Float;
            a.f = v;
            return a;
        }
        static Arg From(double v) {
            Arg a;
            a.kind = Kind::Double;
            a.d = v;
            return a;
        }
        static Arg From(std::string_view v) {
            Arg a;
            a.kind = Kind::String;
            a.s = v;
            return a;
        }
        static Arg From(const std::string& v) { return From(std::string_view(v)); }
        static Arg From(const char* v) { return From(std::string_view(v)); }
        static Arg From(char v) = delete;  // a number or a text? Say which.
        static Arg From(bool v) { return From(std::string_view(v ? "True" : "False")); }
    };

    // Replaces `out` with the formatted text. Reuses out's capacity, so a
    // buffer kept by the caller stops allocating once it is large enough.
    template <class... Args> static void FormatTo(std::string& out, std::string_view format, const Args&... args) {
        out.clear();
        AppendTo(out, format, args...);
    }

    // Appends the formatted text to `out`.
    template <class... Args> static void AppendTo(std::string& out, std::string_view format, const Args&... args) {
        const std::array<Arg, sizeof...(Args)> list{Arg::From(args)...};
        AppendArgs(out, format, std::span<const Arg>(list.data(), list.size()));
    }

    // The formatted text as a new string.
    template <class... Args> static std::string Format(std::string_view format, const Args&... args) {
        std::string out;
        AppendTo(out, format, args...);
        return out;
    }

    static void AppendArgs(std::string& out, std::string_view format, std::span<const Arg> args);
};

}  // namespace Quillmoor
