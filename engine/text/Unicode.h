#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

// Characters of typed text: UTF-8 decoding and encoding, and the classes a
// name field filters by, for every script (the character database is
// HarfBuzz's).
class Unicode {
public:
    static constexpr char32_t kReplacement = 0xFFFD;

    // The character at `i`, moving `i` past it; a malformed or overlong
    // sequence, a surrogate or a value above U+10FFFF reads as kReplacement
    // and skips one byte.
    static char32_t Decode(std::string_view text, std::size_t& i);
    // Appends `c` as UTF-8; kReplacement for a surrogate or a value above U+10FFFF.
    static void Append(std::string& out, char32_t c);
    // Characters in `text` (each malformed byte counting as one).
    static std::size_t Length(std::string_view text);

    // A letter of any script (kana and kanji included), a mark that combines
    // with one (accents, vowel signs, the kana voicing marks), or a decimal
    // digit of any script.
    static bool IsLetterOrDigit(char32_t c);
};

}  // namespace Engine
