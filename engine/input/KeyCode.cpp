/*
 * Converts keys to names and back through one table indexed by the key's value.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <string>

namespace Engine {

namespace {
// The order must follow the enumerators. A missing name would still compile, leaving an empty one
// at the end.
constexpr std::array<std::string_view, static_cast<int>(KeyCode::Count)> kNames = {
    "None", "Space", "Return", "Escape", "Backspace", "Tab", "LeftShift", "RightShift", "LeftControl",
    "RightControl", "LeftAlt", "RightAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "F1", "F12",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7",
    "Alpha8", "Alpha9"};
}  // namespace

std::string_view KeyName(KeyCode key) {
    auto i = static_cast<std::size_t>(key);
    return i < kNames.size() ? kNames[i] : "None";
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    // Starts at 1 so that "None" is refused like an unknown name.
    for (std::size_t i = 1; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

}  // namespace Engine
