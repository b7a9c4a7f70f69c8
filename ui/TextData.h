#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/reflect/FieldList.h"
#include "ui/Language.h"

namespace Engine {
class TextAsset;
}

namespace Quillmoor {

// One language's table of interface texts by text key ("Game.RemainingTime"),
// and the static service that picks the table for the device's language.
//
// A table is the JSON record at "Fonts/TextData" + language code ("ja", "en")
// in the resource store; see docs/CONTENT.md. Keys match exactly (case
// matters); when a key occurs twice the earlier entry counts.
class TextData {
    ENGINE_RECORD(TextData)

public:
    struct TextPair {
        ENGINE_RECORD(TextPair)

    public:
        std::string key;
        std::string text;

        static void DeclareFields(Engine::FieldList<TextPair>& f);
    };

    std::string createSdfFontName;  // carried for the font tools; the game does not read it
    std::string baseSdf;            // likewise
    Language language = Language::Ja;
    std::vector<TextPair> textPairs;

    // Reads a table; std::invalid_argument for text that is not one.
    static std::shared_ptr<const TextData> Parse(std::string_view json);

    // The text of the first entry with `key`, or null. Needs the index that
    // Parse builds, or Reindex() after changing textPairs by hand.
    const std::string* Find(std::string_view key) const;
    void Reindex();

    // The device's language: Japanese and every language without a table of
    // its own read Japanese; English and Korean read English.
    static Language GetCurrentLanguage();
    // "ja" for Ja and Ko, "en" for En; std::invalid_argument outside the enumeration.
    static const std::string& GetLanguageString(Language language);
    static const std::string& GetCurrentLanguageString() { return GetLanguageString(GetCurrentLanguage()); }
    // The table of the current language, loaded on first use and kept; null
    // while there is none (a table that is missing is looked for again).
    static const TextData* GetCurrentTextData();
    // The text for `key` in the current language; the empty string when there
    // is no table or no such key. Never throws, logs nothing.
    static const std::string& Get(std::string_view key);

    // Forgets the table in memory, so the next lookup loads it again (after the
    // resource store's mounts changed).
    static void ClearCache();

private:
    static void DeclareFields(Engine::FieldList<TextData>& f);

    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Key -> position of its first entry in textPairs.
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> _index;
};

}  // namespace Quillmoor
