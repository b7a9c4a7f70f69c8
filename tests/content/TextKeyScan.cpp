/*
 * Finds the text keys a program uses and where it uses them. ScanTree gathers C++ files from the
 * source folders and templates from the content folder, sorts them and reads them one by one. C++
 * text goes through KeysInSource, which picks out the string literals that LooksLikeKey accepts,
 * while prefabs and scenes are parsed as JSON and walked by KeysInTemplate. A file that cannot be
 * read or parsed is added to the problems, and the scan goes on.
 */
#include "TextKeyScan.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The cast matters because isalnum is undefined for negative values, which a plain char can hold
// for bytes outside ASCII.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

// A key has two or more alphanumeric segments joined by single dots. The first must start with a
// capital, later ones with a capital or a digit: Menu.Title and Shop.2.Name pass, while Menu,
// Menu.title, Menu..Title and Menu. do not.
bool TextKeyScan::LooksLikeKey(std::string_view s) {
    std::size_t i = 0;
    if (s.empty() || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
    int segments = 0;
    while (i < s.size()) {
        const char first = s[i];
        if (segments > 0 && !std::isupper(static_cast<unsigned char>(first)) &&
            !std::isdigit(static_cast<unsigned char>(first)))
            return false;
        std::size_t end = i;
        while (end < s.size() && std::isalnum(static_cast<unsigned char>(s[end]))) ++end;
        if (end == i) return false;
        ++segments;
        if (end == s.size()) break;
        if (s[end] != '.') return false;
        i = end + 1;
        if (i == s.size()) return false;  // trailing dot
    }
    // A single capitalised word is ordinary text far too often to count as a key.
    return segments >= 2;
}

// Walks the text once as a small lexer. Comments, raw strings and character literals have to be
// recognised, because a quote inside one of them would otherwise open a string and shift all that
// follows.
std::vector<std::pair<std::string, int>> TextKeyScan::KeysInSource(std::string_view src) {
    std::vector<std::pair<std::string, int>> keys;
    int line = 1;
    std::size_t i = 0;
    const std::size_t n = src.size();
    // Moves the position forward and counts the newlines it passes, which keeps reported lines
    // right across block comments and raw strings. A target beyond the end stops at the end.
    auto advance = [&](std::size_t to) {
        for (; i < to && i < n; ++i)
            if (src[i] == '\n') ++line;
    };
    while (i < n) {
        const char c = src[i];
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            // Stops at the newline, not after it, so the main loop still counts it.
            advance(src.find('\n', i) == std::string_view::npos ? n : src.find('\n', i));
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            const std::size_t end = src.find("*/", i + 2);
            // A comment that is never closed swallows the rest of the text.
            advance(end == std::string_view::npos ? n : end + 2);
        } else if (c == 'R' && i + 1 < n && src[i + 1] == '"' && (i == 0 || !IsWordChar(src[i - 1]) ||
                                                                   src[i - 1] == '8' || src[i - 1] == 'u' ||
                                                                   src[i - 1] == 'U' || src[i - 1] == 'L')) {
            // Raw string R"delim( ... )delim": skipped whole, since it holds
            // data rather than a key.
            const std::size_t open = src.find('(', i + 2);
            if (open == std::string_view::npos) {
                advance(n);
                break;
            }
            // The closing mark repeats the delimiter, so for R"x(a)x" it is )x". A plain quote or
            // parenthesis inside the string therefore does not end it.
            const std::string close = ")" + std::string(src.substr(i + 2, open - i - 2)) + "\"";
            const std::size_t end = src.find(close, open);
            advance(end == std::string_view::npos ? n : end + close.size());
        } else if (c == '"') {
            const int startLine = line;
            std::string literal;
            ++i;
            while (i < n && src[i] != '"' && src[i] != '\n') {
                // Takes the backslash and the next character together, so an escaped quote does
                // not end the literal. The backslash stays in the text, and LooksLikeKey then
                // rejects any literal with an escape.
                if (src[i] == '\\' && i + 1 < n) {
                    literal += src[i];
                    ++i;
                }
                literal += src[i];
                ++i;
            }
            // When a newline ended the loop it is left in place for the main loop to count.
            if (i < n && src[i] == '"') ++i;
            if (LooksLikeKey(literal)) keys.emplace_back(literal, startLine);
        } else if (c == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(src[i - 1])))) {
            // A character literal; a quote after a digit is a digit separator.
            ++i;
            while (i < n && src[i] != '\'' && src[i] != '\n') i += (src[i] == '\\') ? 2 : 1;
            if (i < n && src[i] == '\'') ++i;
        } else {
            advance(i + 1);
        }
    }
    return keys;
}

// Adds to out without clearing it, at any depth of nesting. An empty _textKey is passed over, and
// one that is not a string is walked like any other value.
void TextKeyScan::KeysInTemplate(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "_textKey" && it->is_string()) {
                if (!it->get_ref<const std::string&>().empty()) out.push_back(it->get<std::string>());
            } else {
                KeysInTemplate(*it, out);
            }
        }
    } else if (j.is_array()) {
        for (const auto& e : j) KeysInTemplate(e, out);
    }
}

const std::vector<std::string>& TextKeyScan::SourceFolders() {
    // Built once and kept for the whole run, so the returned reference stays valid.
    static const std::vector<std::string> folders{"core", "gameplay", "screens", "ui", "services"};
    return folders;
}

std::vector<TextKeyScan::Use> TextKeyScan::ScanTree(const fs::path& root, std::vector<std::string>& problems) {
    std::vector<Use> uses;
    std::vector<fs::path> files;
    for (const std::string& folder : SourceFolders()) {
        const fs::path dir = root / folder;
        // A folder missing under the root is skipped without being reported as a problem.
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(e.path());
        }
    }
    const fs::path content = root / "content";
    if (fs::is_directory(content)) {
        for (const auto& e : fs::recursive_directory_iterator(content)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".prefab" || ext == ".scene")) files.push_back(e.path());
        }
    }
    // Directory iteration has no fixed order; sorting makes the results come out the same on each
    // run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // Paths are given relative to the root with forward slashes, so reports read alike on
        // every platform.
        const std::string rel = fs::relative(file, root).generic_string();
        std::string text;
        if (!ReadFile(file, text)) {
            problems.push_back(rel + ": cannot be read");
            continue;
        }
        const std::string ext = file.extension().string();
        if (ext == ".cpp" || ext == ".h") {
            // The place combines file and line, as in ui/Menu.cpp:12.
            for (auto& [key, line] : KeysInSource(text)) uses.push_back({key, rel + ":" + std::to_string(line)});
        } else {
            // The last argument turns exceptions off, so broken JSON comes back as a discarded
            // value that is checked next.
            const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
            if (doc.is_discarded()) {
                problems.push_back(rel + ": not valid JSON");
                continue;
            }
            std::vector<std::string> keys;
            KeysInTemplate(doc, keys);
            // Parsed JSON no longer knows its lines, so only the file is given as the place.
            for (auto& key : keys) uses.push_back({key, rel});
        }
    }
    return uses;
}
