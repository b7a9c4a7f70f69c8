#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

// Shared shader code: a line `#include "Shaders/Include/Lighting.glslh"` in a
// shader's source is replaced by that content file, itself expanded. A file
// comes in once per shader however often it is named, so pieces may include
// what they need. `#line` directives keep the compiler's line numbers those
// of the file that holds the line (source string 0 is the shader's own file,
// 1, 2, ... its includes in order of first use).
class ShaderIncludes {
public:
    // Reads a content file by its full name; false when there is none.
    using Reader = std::function<bool(const std::string& fileName, std::string& out)>;

    // The source with its includes expanded. Throws std::runtime_error naming
    // the shader, the file and the line for an include that cannot be read or
    // a malformed #include line.
    static std::string Expand(std::string_view source, std::string_view shaderName, const Reader& read);
};

}  // namespace Engine
