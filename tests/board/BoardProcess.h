#pragma once
// The server program as a child process of a test (BOARD_BIN), for the
// server's own tests and for the game's tests on a real online board.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "board/TempFiles.h"

namespace BoardTest {

// The server program, started with `args`, on a port of its choosing, or
// on `port` (the same one again after Stop and Start: clients configured
// with it find the server back).
class BoardProcess {
public:
    explicit BoardProcess(std::vector<std::string> args, std::string dir = TempDir("board"), int port = 0)
        : _dir(std::move(dir)), _fixedPort(port) {
        _args = std::move(args);
        Start();
    }
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;
    ~BoardProcess() {
        if (_pid > 0) Kill();
    }

    void Start() {
        const std::string portFile = _dir + "/port";
        std::filesystem::remove(portFile);
        std::vector<std::string> args = {BOARD_BIN, "--port", std::to_string(_fixedPort), "--port-file", portFile};
        args.insert(args.end(), _args.begin(), _args.end());
        _pid = fork();
        if (_pid == 0) {
            int err = open((_dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(err, 2);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        for (int i = 0; i < 600 && !std::filesystem::exists(portFile); ++i) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                throw std::runtime_error("vornik-board exited at start: " + log());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream(portFile) >> _port;
        if (_port <= 0) throw std::runtime_error("vornik-board did not start: " + log());
    }
    // SIGTERM; returns the exit status.
    int Stop() {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill() {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
    int port() const { return _port; }
    pid_t pid() const { return _pid; }
    const std::string& dir() const { return _dir; }
    std::string log() const { return ReadFile(_dir + "/stderr.txt"); }

private:
    std::string _dir;
    std::vector<std::string> _args;
    int _fixedPort = 0;
    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace BoardTest
