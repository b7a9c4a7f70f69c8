/*
 * Checks how ShaderIncludes::Expand splices include files into shader source, with an in-memory
 * map standing in for the content folder. Each test fills a Files and hands its Reader() to
 * Expand, then looks at the resulting text, at the names collected in reads, or at the message
 * ErrorOf takes from the exception. The reader holds a pointer to its Files, so that object must
 * outlive the Expand call.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "engine/render/ShaderIncludes.h"

using Engine::ShaderIncludes;

namespace {

// Content files by full name, and the names asked for.
struct Files {
    std::map<std::string, std::string> files;
    // Mutable because the const Reader() makes a lambda that appends here. A name is noted before
    // the lookup, so failed requests count too.
    mutable std::vector<std::string> reads;

    ShaderIncludes::Reader Reader() const {
        return [this](const std::string& name, std::string& out) {
            reads.push_back(name);
            auto it = files.find(name);
            if (it == files.end()) return false;
            out = it->second;
            return true;
        };
    }
};

std::string ErrorOf(const std::string& source, const Files& files) {
    try {
        ShaderIncludes::Expand(source, "Shaders/Test", files.Reader());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    // Matches none of the expected messages, so a source that wrongly expands fails the caller's
    // searches.
    return "no error";
}

TEST(ShaderIncludesTest, SourceWithoutIncludesIsUnchanged) {
    Files files;
    // Nothing named "commented out" exists, so treating the first line as a directive would throw.
    const std::string source = "// #include \"commented out\"\nuniform vec4 _Color;\n#ifdef VERTEX\n#endif";
    EXPECT_EQ(ShaderIncludes::Expand(source, "Shaders/Test", files.Reader()), source);
    EXPECT_TRUE(files.reads.empty());
}

TEST(ShaderIncludesTest, NestedIncludesComeInOnceWithTheirOwnLineNumbers) {
    Files files;
    files.files["Shaders/Include/A.glslh"] = "#include \"Shaders/Include/B.glslh\"\nfloat a;\n";
    files.files["Shaders/Include/B.glslh"] = "float b;\n";
    const std::string source =
        "#include \"Shaders/Include/A.glslh\"\n"
        "  #  include   \"Shaders/Include/B.glslh\"  \n"
        "void main() {}\n";
    EXPECT_EQ(ShaderIncludes::Expand(source, "Shaders/Test", files.Reader()),
              "#line 1 1\n"
              "#line 1 2\n"
              "float b;\n"
              "#line 2 1\n"
              "float a;\n"
              "#line 2 0\n"
              "#line 3 0\n"
              "void main() {}\n");
    // B, named twice, is read once.
    EXPECT_EQ(files.reads, (std::vector<std::string>{"Shaders/Include/A.glslh", "Shaders/Include/B.glslh"}));
}

TEST(ShaderIncludesTest, IncludesThatIncludeEachOtherEnd) {
    Files files;
    // A must count as included before B's own includes are followed, or the two would recurse
    // forever.
    files.files["A"] = "#include \"B\"\nfloat a;\n";
    files.files["B"] = "#include \"A\"\nfloat b;\n";
    const std::string out = ShaderIncludes::Expand("#include \"A\"\n", "Shaders/Test", files.Reader());
    EXPECT_NE(out.find("float a;"), std::string::npos);
    EXPECT_NE(out.find("float b;"), std::string::npos);
    EXPECT_EQ(files.reads.size(), 2u);
}

TEST(ShaderIncludesTest, BadIncludesNameTheShaderTheFileAndTheLine) {
    Files files;
    files.files["Shaders/Include/A.glslh"] = "float a;\n#include \"Shaders/Include/Gone.glslh\"\n";
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"float x;\n#include \"Shaders/Include/Missing.glslh\"\n",
         "Shaders/Test line 2: no include file 'Shaders/Include/Missing.glslh'"},
        {"#include \"Shaders/Include/A.glslh\"\n", "Shaders/Include/A.glslh line 2: no include file"},
        {"#include Shaders/Include/A.glslh\n", "line 1: an include needs one quoted file name"},
        {"#include \"Shaders/Include/A.glslh\n", "an include needs one quoted file name"},
        {"#include \"\"\n", "an include needs one quoted file name"},
        {"#include \"A\" \"B\"\n", "an include needs one quoted file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string error = ErrorOf(c.source, files);
        EXPECT_NE(error.find("Shader 'Shaders/Test'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
