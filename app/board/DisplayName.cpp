/*
 * Turns a UTF-8 name into the form to keep, or refuses it with a reason. The bytes are validated
 * first, then normalised, and one pass over the code points filters characters, tidies spaces and
 * counts the length. The length is judged last, on the tidied name.
 */
#include "board/DisplayName.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace Vornik::Board {

std::optional<std::string> DisplayName::Normalize(const std::string& utf8, std::string& error) {
    // Invalid UTF-8 must be refused, not silently replaced.
    for (int32_t i = 0, length = static_cast<int32_t>(utf8.size()); i < length;) {
        UChar32 c;
        U8_NEXT(utf8.data(), i, length, c);
        if (c < 0) {
            error = "the name is not valid UTF-8";
            return std::nullopt;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status)) {
        error = "names cannot be checked on this server";
        return std::nullopt;
    }
    // Runs before the count, so a ligature such as U+FB01 counts as two letters, and a no-break
    // space becomes a plain one.
    icu::UnicodeString text = nfkc->normalize(icu::UnicodeString::fromUTF8(utf8), status);
    if (U_FAILURE(status)) {
        error = "the name cannot be normalised";
        return std::nullopt;
    }
    // Spaces: none at the ends, one between words.
    icu::UnicodeString name;
    int count = 0;
    bool space = false, afterBase = false;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (c == u' ') {
            space = true;
            afterBase = false;
            continue;
        }
        const int8_t type = u_charType(c);
        const bool mark = type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK;
        // Marks add nothing to the count. One with no base before it, at the start or after a
        // space, falls through and is refused.
        if (mark && afterBase) {
            name.append(c);  // part of the character before it
            continue;
        }
        if (!u_isalpha(c) && !u_isdigit(c) && !(u_hasBinaryProperty(c, UCHAR_ALPHABETIC) && !mark)) {
            error = "names hold only letters, digits and spaces";
            return std::nullopt;
        }
        // Some letters are invisible, such as the Hangul filler U+1160, and pass the test above.
        if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
            error = "names hold only letters, digits and spaces";
            return std::nullopt;
        }
        // A space is written only once another character follows, so "  Ann   Lee " gives "Ann
        // Lee" with a count of 7.
        if (space && count > 0) {
            name.append(u' ');
            ++count;
        }
        space = false;
        name.append(c);
        afterBase = true;
        ++count;
    }
    if (count == 0) {
        error = "the name is empty";
        return std::nullopt;
    }
    if (count > kMaxLength) {
        error = "names have at most 12 characters";
        return std::nullopt;
    }
    std::string result;
    name.toUTF8String(result);
    return result;
}

}  // namespace Vornik::Board
