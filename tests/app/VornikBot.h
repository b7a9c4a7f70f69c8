#pragma once
// Plays the real game program headless through its lockstep input: commands
// go to its standard input, the trace comes back on its standard output, and
// every "run" is answered once its frames have been traced. The bot reads the
// trace to know what is on screen (states, stacks, the master's messages) and
// times its presses in frames, so its chops are exact.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace VornikTest {

using Json = nlohmann::json;

inline std::string TempDir(const std::string& name) {
    // ctest runs the cases in parallel: every run gets its own folder.
    static int runs = 0;
    std::string dir = ::testing::TempDir() + "/vornik-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + "-" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs the program (the game unless told) to its end with `args`; returns its
// exit code and what it wrote.
struct ProgramResult {
    int code = -1;
    std::string output;
};
inline ProgramResult RunProgram(const std::string& args, const std::string& dir, const char* program = VORNIK_BIN) {
    std::string out = dir + "/output.txt";
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(program) + " " + args + " > " + out + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream f(out);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1,
            std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>())};
}

inline std::vector<Json> ReadTrace(const std::string& path) {
    std::vector<Json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

class Bot {
public:
    struct Options {
        std::string saveDir;
        unsigned seed = 1;
        double dt = 1.0 / 60.0;
        std::string extraArgs;  // e.g. "--screenshot x.png --at 1"
    };

    explicit Bot(std::string saveDir, unsigned seed = 1, double dt = 1.0 / 60.0, std::string extraArgs = {})
        : _options{std::move(saveDir), seed, dt, std::move(extraArgs)} {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
        _stderrPath = _options.saveDir + "/stderr.txt";
        std::vector<std::string> args = {VORNIK_BIN,   "--headless", "--replay", "-", "--trace", "-", "--save-dir",
                                         _options.saveDir, "--seed", std::to_string(_options.seed), "--dt",
                                         Json(_options.dt).dump()};
        for (std::size_t start = 0; start < _options.extraArgs.size();) {
            std::size_t end = _options.extraArgs.find(' ', start);
            if (end == std::string::npos) end = _options.extraArgs.size();
            if (end > start) args.push_back(_options.extraArgs.substr(start, end - start));
            start = end + 1;
        }
        _pid = fork();
        if (_pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            int err = open(_stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) dup2(err, 2);
            close(toChild[1]);
            close(fromChild[0]);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            // No online board unless the test names one: a server someone
            // runs on this machine must not see the tests' games.
            if (!getenv("VORNIK_CONFIG")) {
                const std::string offline = _options.saveDir + "/offline-settings.json";
                std::ofstream(offline) << R"({"boardUrl": ""})";
                setenv("VORNIK_CONFIG", offline.c_str(), 1);
            }
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        _in = toChild[1];
        _out = fromChild[0];
        signal(SIGPIPE, SIG_IGN);
    }

    ~Bot() {
        if (_pid > 0) Finish();
    }
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    double dt() const { return _options.dt; }
    // The frame the program has reached (the last one run).
    long frame() const { return _frame; }
    const std::vector<Json>& events() const { return _events; }
    std::string stderrText() const {
        std::ifstream f(_stderrPath);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }

    void Send(const Json& command) {
        if (!command.contains("run")) Record(command);
        std::string line = command.dump() + "\n";
        if (write(_in, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            throw std::runtime_error("the game stopped reading its input\n" + stderrText());
    }

    // Runs `frames` frames and collects what they traced.
    void RunFrames(long frames) {
        if (frames <= 0) return;
        // Half a frame more than asked, so that the rounding of summed frame
        // times can neither add nor drop a frame.
        Send({{"run", (static_cast<double>(frames) + 0.5) * _options.dt}});
        for (;;) {
            Json line = ReadLine();
            if (line.contains("ready")) {
                _frame += frames;
                _lastTime = line["t"].get<double>();
                return;
            }
            _events.push_back(std::move(line));
        }
    }
    void RunSeconds(double seconds) { RunFrames(std::lround(seconds / _options.dt)); }

    // Runs until an event newer than index `from` matches and returns a copy
    // of it with its place in events() under "_index". Gives up after
    // `timeout` seconds, failing the test when the event was `required`.
    using Match = std::function<bool(const Json&)>;
    std::optional<Json> WaitFor(const Match& match, double timeout, std::size_t from, const std::string& what,
                                bool required = true) {
        const long limit = _frame + std::lround(timeout / _options.dt);
        std::size_t seen = from;
        for (;;) {
            for (; seen < _events.size(); ++seen)
                if (match(_events[seen])) return Indexed(seen);
            if (_frame >= limit) {
                if (required)
                    ADD_FAILURE() << "no " << what << " within " << timeout << " s (frame " << _frame << ")\n" << Tail();
                return std::nullopt;
            }
            RunFrames(3);
        }
    }
    std::optional<Json> WaitFor(const Match& match, double timeout, const std::string& what) {
        return WaitFor(match, timeout, _events.size(), what);
    }
    // These look at everything since the last click unless told where to start.
    std::optional<Json> WaitForEvent(const std::string& event, double timeout = 20.0) {
        return WaitFor([&](const Json& e) { return e["event"] == event; }, timeout, _lastClick, event);
    }
    std::optional<Json> WaitForState(const std::string& name, double timeout = 20.0) {
        return WaitFor([&](const Json& e) { return e["event"] == "state" && e["name"] == name; }, timeout,
                       _lastClick, "state " + name);
    }
    std::optional<Json> WaitForRoushi(const std::string& type, double timeout = 20.0) {
        return WaitFor([&](const Json& e) { return e["event"] == "roushi" && e["type"] == type; }, timeout,
                       _lastClick, "message " + type);
    }

    // The steps every game takes on its way in. Each answers whether the
    // screen it waits for came.

    // The title is up and its fade-in is over; then `linger` more seconds on it.
    bool ReachTitle(double linger = 0.0) {
        if (!WaitForState("MainStateTitle", 10.0)) return false;
        RunSeconds(1.0 + linger);
        return true;
    }
    // The mode menu opened and a mode's button ("_normalButton", ...) pressed.
    void ChooseMode(const std::string& modeButton) {
        Click("TitlePanel._startButton");
        Click("TitlePanel." + modeButton);
    }
    // Choiwari's introduction: Start1 skipped, the paper of Start2 read, the
    // one line of Start3 tapped away, `linger` more seconds before the skip.
    bool PassChoiwariTutorial(double linger = 0.0) {
        if (!WaitForState("MainStateTutorial")) return false;
        RunSeconds(0.5 + linger);
        Click("TalkPanel._skipButton", 0.8);
        Click("TalkPanel._readFinishButton", 0.8);
        Click("TalkPanel._screenTap");
        return WaitForState("MainStatePlaying", 3.0).has_value();
    }

    // Whether the master has said a line of this type since the start.
    bool MasterSaid(const std::string& type) const {
        for (const Json& m : All("roushi"))
            if (m["type"] == type) return true;
        return false;
    }
    // Waits for the bonus gauge to start filling and stops it `seconds` later
    // (negative: never); answers the "shodan" line.
    std::optional<Json> PlayBonus(double seconds) {
        auto start = WaitFor(
            [](const Json& e) { return e["event"] == "sound" && e["channel"] == "Se" && e["name"] == "ShakuHachi"; },
            5.0, "gauge start");
        if (!start) return std::nullopt;
        if (seconds >= 0) {
            // The fill moves from the next frame on; a press is judged before
            // that frame's fill moves, so it freezes the value of `seconds`.
            const long press = (*start)["frame"].get<long>() + 1 + std::lround(seconds / dt());
            RunFrames(press - 1 - frame());
            Send({{"press", "down"}});
            RunFrames(1);
            Send({{"press", "up"}});
        }
        return WaitFor([](const Json& e) { return e["event"] == "shodan"; }, 5.0, (*start)["_index"], "bonus result");
    }
    // Retires (or presses another button that ends the game), skips the
    // closing talk and answers the "result" line.
    std::optional<Json> Retire(const std::string& button = "PlayingPanel._retireButton") {
        Click(button);
        if (!WaitForRoushi("Sokomade", 2.0)) return std::nullopt;
        RunSeconds(1.0);
        Click("TalkPanel._skipButton");
        return WaitForEvent("result", 5.0);
    }

    // A click on a button by panel field, then enough frames for its bounce.
    void Click(const std::string& target, double settle = 0.5) {
        _lastClick = _events.size();
        Send({{"click", target}});
        RunSeconds(settle);
    }
    void Key(const std::string& key, bool held) { Send({{"key", key}, {"held", held}}); }

    // Seconds of chopping that break exactly the good tiles of a stack: every
    // tile above the two red ones, a black tile taking twice as long.
    static double GoodTime(const Json& stack) {
        double seconds = 0.0;
        for (int id : stack["kawaraIds"]) seconds += id == 3 ? 0.2 : id == 1 ? 0.0 : 0.1;
        return seconds;
    }

    // The stack that came into the chopping position after the last chop.
    // A stack that became the bonus stack is over once its bonus is judged.
    std::optional<Json> NextStack(bool required = true) {
        std::size_t from = _afterLastChop;
        for (std::size_t i = _events.size(); i > from; --i)
            if (_events[i - 1]["event"] == "shodan") {
                from = i;
                break;
            }
        return WaitFor([](const Json& e) { return e["event"] == "stack"; }, 10.0, from, "stack", required);
    }
    // Waits for that stack to settle, holds the press for `seconds` of
    // chopping and returns the chop's trace line.
    std::optional<Json> Chop(double seconds, bool required = true) {
        auto stack = NextStack(required);
        if (!stack) return std::nullopt;
        // The stack slides in for 0.2 s before it can be chopped.
        const long ready = (*stack)["frame"].get<long>() + std::lround(0.3 / _options.dt);
        RunFrames(ready - _frame);
        return Hold(seconds, required);
    }
    // A chop that breaks exactly the good tiles of the stack coming in.
    std::optional<Json> ChopSuccess(bool required = true) {
        auto stack = NextStack(required);
        if (!stack) return std::nullopt;
        return Chop(GoodTime(*stack) + 0.05, required);
    }
    // Press now (it lands in the next frame), chop for `seconds`, release.
    std::optional<Json> Hold(double seconds, bool required = true) {
        const std::size_t from = _events.size();
        Send({{"press", "down"}});
        RunFrames(std::lround(seconds / _options.dt));
        Send({{"press", "up"}});
        RunFrames(1);
        auto chop = WaitFor([](const Json& e) { return e["event"] == "chop"; }, 1.0, from, "chop", required);
        if (chop) _afterLastChop = (*chop)["_index"].get<std::size_t>() + 1;
        return chop;
    }

    // The first event of a kind at or after index `from`.
    std::optional<Json> Find(const std::string& event, std::size_t from = 0) const {
        for (std::size_t i = from; i < _events.size(); ++i)
            if (_events[i]["event"] == event) return Indexed(i);
        return std::nullopt;
    }
    // The first event of a kind after `event`.
    std::optional<Json> FindAfter(const std::string& kind, const Json& event) const {
        return Find(kind, event["_index"].get<std::size_t>() + 1);
    }
    std::vector<Json> All(const std::string& event, std::size_t from = 0) const {
        std::vector<Json> found;
        for (std::size_t i = from; i < _events.size(); ++i)
            if (_events[i]["event"] == event) found.push_back(Indexed(i));
        return found;
    }
    std::size_t mark() const { return _events.size(); }

    // Every command sent so far as a replay file's lines: each one is timed
    // half a frame after the last frame run, so a replay of the file delivers
    // it in the same frame as lockstep did.
    const std::vector<Json>& recorded() const { return _recorded; }

    // Ends the program (a quit command, then the end of its input); returns its
    // exit code. Without `sendQuit` it waits for a program that quits by itself.
    int Finish(bool sendQuit = true) {
        if (_pid <= 0) return _exitCode;
        if (sendQuit) Send({{"quit", true}});
        close(_in);
        // Whatever it still traces is read to the end of its output.
        for (;;) {
            Json line;
            if (!TryReadLine(line, 60000)) break;
            if (!line.contains("ready")) _events.push_back(std::move(line));
        }
        close(_out);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return _exitCode;
    }

    // Ends the program at once (SIGKILL), as a crash or a flat battery would.
    void Kill() {
        if (_pid <= 0) return;
        kill(_pid, SIGKILL);
        close(_in);
        close(_out);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
        _exitCode = -1;
    }

    std::string Tail(std::size_t count = 15) const {
        std::string text;
        for (std::size_t i = _events.size() > count ? _events.size() - count : 0; i < _events.size(); ++i)
            text += _events[i].dump() + "\n";
        return text + "stderr:\n" + stderrText().substr(0, 4000);
    }

private:
    void Record(const Json& command) {
        // Rounded to 0.1 ms, well inside the half frame either side.
        Json line = {{"at", std::round((_lastTime + _options.dt / 2.0) * 1e4) / 1e4}};
        line.update(command);
        _recorded.push_back(std::move(line));
    }
    Json Indexed(std::size_t i) const {
        Json copy = _events[i];
        copy["_index"] = i;
        return copy;
    }
    Json ReadLine() {
        Json line;
        if (!TryReadLine(line, 120000)) throw std::runtime_error("the game ended or stalled\n" + Tail());
        return line;
    }
    bool TryReadLine(Json& line, int timeoutMs) {
        for (;;) {
            if (auto nl = _buffer.find('\n'); nl != std::string::npos) {
                std::string text = _buffer.substr(0, nl);
                _buffer.erase(0, nl + 1);
                line = Json::parse(text, nullptr, false);
                if (line.is_discarded()) throw std::runtime_error("not a JSON line on the output: " + text);
                return true;
            }
            pollfd p{_out, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            char chunk[65536];
            ssize_t n = read(_out, chunk, sizeof chunk);
            if (n <= 0) return false;
            _buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    Options _options;
    std::string _stderrPath;
    pid_t _pid = -1;
    int _in = -1, _out = -1;
    int _exitCode = -1;
    std::string _buffer;
    std::vector<Json> _events;
    std::vector<Json> _recorded;
    double _lastTime = 0.0;
    long _frame = 0;
    std::size_t _afterLastChop = 0;
    std::size_t _lastClick = 0;
};

}  // namespace VornikTest
