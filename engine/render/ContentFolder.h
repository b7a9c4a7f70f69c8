#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Where content files are read from until the resource store serves them:
// $VORNIK_CONTENT when set, else the source tree's content folder.
class ContentFolder {
public:
    static const std::string& root();
    static void SetRoot(std::string root);
    // The first existing file among root/path + each extension (in order).
    static std::optional<std::string> Resolve(std::string_view path, const std::vector<std::string_view>& extensions);
    // Whole file as text; nullopt when it cannot be read.
    static std::optional<std::string> ReadText(const std::string& file);
};

}  // namespace Engine
