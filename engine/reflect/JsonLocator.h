#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace Engine {

// Finds where things are in JSON text, for messages that name a line. The
// parsed values carry no positions, so a failing place is looked up again in
// the text only when there is an error to report.
class JsonLocator {
public:
    struct Position {
        int line = 1;    // from 1
        int column = 1;  // from 1, in bytes
    };

    // The position of the byte that the parser reported (nlohmann's
    // parse_error::byte, a count of bytes read).
    static Position PositionAt(std::string_view text, std::size_t bytesRead);
    // The line on which the value at `pointer` (a JSON pointer, "" for the
    // whole document) starts; none when the text has no such value.
    static std::optional<int> LineOf(std::string_view text, std::string_view pointer);
};

}  // namespace Engine
