/*
 * Parses JSON text and dumps values for the record templates, turning syntax errors and Raise
 * calls into std::invalid_argument that names a place.
 */
#include "engine/reflect/JsonUtility.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/reflect/JsonLocator.h"

namespace Engine {

void JsonUtility::Reader::Raise(const std::string& message) {
    const std::string where = pointer();
    // _text is only a view, so the caller's text must still be alive here.
    auto line = JsonLocator::LineOf(_text, where);
    throw std::invalid_argument(fmt::format("JSON: {} at {}{}", message, where.empty() ? "/" : where,
                                            line ? fmt::format(" (line {})", *line) : std::string()));
}

Json JsonUtility::Parse(std::string_view text) {
    Json parsed;
    try {
        parsed = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        const auto pos = JsonLocator::PositionAt(text, e.byte);
        throw std::invalid_argument(fmt::format("JSON: malformed at line {}, column {} (byte {}): {}", pos.line,
                                                pos.column, e.byte, e.what()));
    }
    // Valid JSON such as [1] or 3 gets past the parser and is refused here.
    if (!parsed.is_object()) throw std::invalid_argument("JSON: the top level must be an object");
    return parsed;
}

std::string JsonUtility::Dump(const Json& value, bool prettyPrint) {
    // An indent of -1 keeps everything on one line. The replace handler writes U+FFFD for invalid
    // UTF-8, where the default one would throw.
    return value.dump(prettyPrint ? 4 : -1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Engine
