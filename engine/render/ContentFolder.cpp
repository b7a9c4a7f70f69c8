/*
 * Finds content files under one shared root and reads them whole; Resolve turns a relative path
 * into a file name that ReadText can open.
 */
#include "engine/render/ContentFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Engine {

namespace {
std::string& Root() {
    // The environment is read once, on first use; an empty variable counts as unset.
    static std::string root = [] {
        const char* env = std::getenv("VORNIK_CONTENT");
        return std::string(env && *env ? env : VORNIK_SOURCE_DIR "/content");
    }();
    return root;
}
}  // namespace

const std::string& ContentFolder::root() { return Root(); }

void ContentFolder::SetRoot(std::string root) { Root() = std::move(root); }

std::optional<std::string> ContentFolder::Resolve(std::string_view path, const std::vector<std::string_view>& extensions) {
    // Content paths are relative and stay inside the folder.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos) return std::nullopt;
    for (std::string_view ext : extensions) {
        // Extensions are appended as given, so they carry their own dot: "a/b" with ".png" tries
        // root/a/b.png.
        std::string file = Root() + "/" + std::string(path) + std::string(ext);
        std::error_code ec;
        // With the error code overload a failed lookup counts as a missing file instead of
        // throwing.
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

std::optional<std::string> ContentFolder::ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace Engine
