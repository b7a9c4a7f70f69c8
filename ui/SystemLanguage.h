#pragma once
#include <string>
#include <string_view>

namespace Quillmoor {

// The device's language as a lower-case language code ("ja", "en", "ko",
// "fr"; empty when unknown), taken from the process locale: the first set of
// LC_ALL, LC_MESSAGES and LANG, as the C library chooses the message
// language. A program may override it (a command-line language switch).
class SystemLanguage {
public:
    // The override when one is set, else the locale's language, read once.
    static const std::string& Current();
    // "ja_JP.UTF-8" -> "ja", "en-US" -> "en", "C" / "POSIX" / "" -> "".
    static std::string FromLocale(std::string_view locale);
    // Reads the environment now, ignoring the override and the cached value.
    static std::string DetectFromEnvironment();
    // Overrides the detected language with a code or locale name ("ja", "en_US");
    // an empty one returns to the locale.
    static void SetOverride(std::string_view codeOrLocale);
    static void ClearOverride() { SetOverride({}); }
};

}  // namespace Quillmoor
