#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Finds the text keys ("Area.Name") that the game uses: string literals in its
// C++ sources and the `_textKey` fields of its templates and scenes.
class TextKeyScan {
public:
    struct Use {
        std::string key;
        std::string where;  // "screens/Roushi.cpp:42" or "content/Prefabs/UI/X.prefab"
    };

    // A literal names a text key when it is dotted words, the first starting
    // with a capital and every later one with a capital or a digit. Content
    // paths (slashes), file names (lower-case extensions) and field names
    // ("Panel._field") do not qualify.
    static bool LooksLikeKey(std::string_view literal);

    // Key literals in C++ source text with their line numbers; comments, raw
    // strings and character literals are skipped.
    static std::vector<std::pair<std::string, int>> KeysInSource(std::string_view source);

    // Non-empty `_textKey` strings anywhere in a template or scene document.
    static void KeysInTemplate(const nlohmann::json& document, std::vector<std::string>& out);

    // Every use under the source tree: C++ files of the game's folders and the
    // templates and scenes under content/. Files that cannot be read or parsed
    // are listed in `problems`.
    static std::vector<Use> ScanTree(const std::filesystem::path& root, std::vector<std::string>& problems);

    // The folders whose sources name text keys.
    static const std::vector<std::string>& SourceFolders();
};
