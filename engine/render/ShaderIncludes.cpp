/*
 * Flattens a shader's include lines into one text, copying the source line by line and recursing
 * into a file at its first mention. One Expansion record travels through the whole recursion,
 * carrying the output and the names already read, so a repeated include adds no text. A malformed
 * or unreadable include throws from whatever depth it occurs at, and the partial output is
 * dropped.
 */
#include "engine/render/ShaderIncludes.h"

#include <stdexcept>
#include <vector>

namespace Engine {

namespace {

struct Expansion {
    std::string_view shaderName;
    const ShaderIncludes::Reader& read;
    std::vector<std::string> included;  // in order of first use: source string 1, 2, ...
    std::string out;
};

// The quoted name of an include line, or empty when `line` is no include
// directive; throws for an include directive without a quoted name.
std::string IncludedName(std::string_view line, std::string_view file, int lineNumber, const Expansion& e) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string_view::npos || line.substr(i, 7) != "include") return {};
    std::size_t open = line.find_first_not_of(" \t", i + 7);
    // Without this check, npos + 1 would wrap to 0 and search from the start of the line.
    std::size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    // An empty name must be refused here, because the caller takes an empty result to mean an
    // ordinary line.
    if (open == std::string_view::npos || line[open] != '"' || close == std::string_view::npos || close == open + 1 ||
        line.find_first_not_of(" \t\r", close + 1) != std::string_view::npos)
        throw std::runtime_error("Shader '" + std::string(e.shaderName) + "': " + std::string(file) + " line " +
                                 std::to_string(lineNumber) + ": an include needs one quoted file name");
    return std::string(line.substr(open + 1, close - open - 1));
}

void ExpandInto(Expansion& e, std::string_view source, std::string_view file, int sourceString) {
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        std::string_view line = source.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? source.size() : end + 1;
        ++lineNumber;
        std::string name = IncludedName(line, file, lineNumber, e);
        if (name.empty()) {
            e.out.append(line);
            e.out += '\n';
            continue;
        }
        bool seen = false;
        for (const std::string& done : e.included) seen = seen || done == name;
        if (!seen) {
            std::string text;
            if (!e.read(name, text))
                throw std::runtime_error("Shader '" + std::string(e.shaderName) + "': " + std::string(file) + " line " +
                                         std::to_string(lineNumber) + ": no include file '" + name + "'");
            // Recorded before recursing, so a file that includes itself, directly or through
            // others, is found as seen and the recursion ends.
            e.included.push_back(name);
            const int id = static_cast<int>(e.included.size());
            e.out += "#line 1 " + std::to_string(id) + "\n";
            ExpandInto(e, text, name, id);
        }
        // The line after the directive keeps its own number.
        e.out += "#line " + std::to_string(lineNumber + 1) + " " + std::to_string(sourceString) + "\n";
    }
}

}  // namespace

std::string ShaderIncludes::Expand(std::string_view source, std::string_view shaderName, const Reader& read) {
    Expansion e{shaderName, read, {}, {}};
    // The shader's own file is source string 0, which is why include ids start at 1.
    ExpandInto(e, source, shaderName, 0);
    // Sources without includes come back unchanged.
    if (e.included.empty()) return std::string(source);
    // A member of a local is not moved implicitly on return, so the move avoids copying the text.
    return std::move(e.out);
}

}  // namespace Engine
