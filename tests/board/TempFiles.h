#pragma once
// Temporary folders and small file and shell helpers for the server's tests
// and benchmark.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FreePort.h"

namespace BoardTest {

// Every folder made by TempDir, removed when the program ends (kept with
// BOARD_KEEP_TEMP set, to look at a failure's logs).
struct TempDirs {
    std::vector<std::string> dirs;
    ~TempDirs() {
        if (std::getenv("BOARD_KEEP_TEMP")) return;
        std::error_code ignored;
        for (const std::string& dir : dirs) std::filesystem::remove_all(dir, ignored);
    }
};

inline std::string TempDir(const std::string& name) {
    static TempDirs made;
    static int count = 0;
    std::string dir = std::filesystem::temp_directory_path().string() + "/board-" + std::to_string(getpid()) + "-" + std::to_string(++count) + "-" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    made.dirs.push_back(dir);
    return dir;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using TestSupport::FreePort;

inline int Shell(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace BoardTest
