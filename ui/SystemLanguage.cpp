/*
 * Works out a language code from the environment's locale names and lets a process-wide override
 * take precedence. Both routes pass through FromLocale, so they yield the same form of code.
 */
#include "ui/SystemLanguage.h"

#include <cstdlib>
#include <optional>

namespace Quillmoor {

namespace {

std::optional<std::string>& Override() {
    static std::optional<std::string> value;
    return value;
}

}  // namespace

std::string SystemLanguage::FromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a tag such as "en-US".
    const std::size_t end = locale.find_first_of("_.@-");
    // With no separator, end is npos and the whole name is taken.
    const std::string_view language = locale.substr(0, end);
    if (language.size() < 2 || language.size() > 3) return {};  // "C", "POSIX" and oddities
    std::string code;
    for (char c : language) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return {};
        code += c;
    }
    return code;
}

std::string SystemLanguage::DetectFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides, even when it yields no code: LC_ALL=C hides
        // LANG=ja_JP.
        if (value && *value) return FromLocale(value);
    }
    return {};
}

const std::string& SystemLanguage::Current() {
    // An override that FromLocale rejected is stored as an empty code and still wins over the
    // locale.
    if (const auto& o = Override()) return *o;
    static const std::string detected = DetectFromEnvironment();
    return detected;
}

void SystemLanguage::SetOverride(std::string_view codeOrLocale) {
    if (codeOrLocale.empty())
        Override().reset();
    else
        Override() = FromLocale(codeOrLocale);
}

}  // namespace Quillmoor
