#pragma once
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Quillmoor {

namespace SystemUtilityDetail {

constexpr bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// Whether V is a named member of its enumeration: the compiler spells a named
// value by its name and any other value as a cast of a number, "(E)5". A name
// may itself hold brackets: clang spells an anonymous namespace
// "(anonymous namespace)::E::A".
template <auto V>
constexpr bool IsNamedEnumValue() {
    std::string_view name = __PRETTY_FUNCTION__;
    auto at = name.rfind("V = ");
    if (at == std::string_view::npos) return false;
    std::string_view value = name.substr(at + 4);
    value = value.substr(0, value.find_first_of("];"));
    if (value.empty() || IsNumberStart(value.front())) return false;
    const auto close = value.rfind(')');
    return close == std::string_view::npos || close + 1 >= value.size() || !IsNumberStart(value[close + 1]);
}

// The probes go into an array and a loop adds them up: a fold expression over
// hundreds of values nests as deep as it is long, past clang's bracket limit.
template <class E, int First, int... I>
constexpr int CountNamed(std::integer_sequence<int, I...>) {
    constexpr bool named[] = {IsNamedEnumValue<static_cast<E>(First + I)>()...};
    int count = 0;
    for (bool n : named) count += n ? 1 : 0;
    return count;
}

}  // namespace SystemUtilityDetail

// Small platform helpers: web pages, enumeration sizes, text-field filters.
class SystemUtility {
public:
    // Values probed when counting an enumeration's members.
    static constexpr int EnumProbeMin = -128;
    static constexpr int EnumProbeMax = 255;

    // Asks the desktop to show `url` in the browser (see UrlOpener).
    static void OpenURL(const std::string& url);

    // The maker's privacy-policy page under the site address of the link
    // settings (LinkSettings, the same for the game's and the template's titles).
    static void OpenPrivacyPolicy();
    // The page's address.
    static std::string PrivacyPolicyUrl();

    // The number of named members of E whose values lie in
    // [EnumProbeMin, EnumProbeMax]; aliases with the same value count once.
    template <class E>
        requires std::is_enum_v<E>
    static constexpr int GetEnumElementCount() {
        return SystemUtilityDetail::CountNamed<E, EnumProbeMin>(
            std::make_integer_sequence<int, EnumProbeMax - EnumProbeMin + 1>{});
    }

    // Filter for a text field: keeps an ASCII letter or digit, drops anything
    // else (returns '\0'), halves of surrogate pairs included. `text` and
    // `charIndex` are not looked at.
    static char16_t ValidateInput(const std::u16string& text, int charIndex, char16_t addedChar);
};

}  // namespace Quillmoor
