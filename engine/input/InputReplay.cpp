/*
 * Reads scripted input, one JSON object a line, and plays it into Input and Application as time
 * passes. Load reads the bytes and hands them to Parse, which checks each line and keeps the
 * commands in time order. Feed then walks that list once, passing each due command to Deliver,
 * which acts on it or offers it to the extension. The table of declared commands is shared by all
 * replays, so a command has to be declared before the lines that use it are parsed.
 */
#include "engine/input/InputReplay.h"

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

namespace Engine {

namespace {
[[noreturn]] void Fail(const std::string& source, int line, const std::string& why) {
    throw std::invalid_argument(source + " line " + std::to_string(line) + ": " + why);
}
// Members each declared command may carry besides "at" and its own name,
// and what its own member holds.
struct Shape {
    std::vector<std::string> members;
    InputReplay::Value value = InputReplay::Value::Any;
};
// Built on the first call, so a DeclareCommand made during static initialisation already finds the
// map and its built-in entries.
std::map<std::string, Shape>& Shapes() {
    static std::map<std::string, Shape> shapes = {
        {"press", {}},
        {"key", {{"held"}}},
        {"quit", {}},
    };
    return shapes;
}

}  // namespace

// Declaring a name again replaces its earlier members and value kind.
void InputReplay::DeclareCommand(const std::string& name, std::vector<std::string> members, Value value) {
    Shapes()[name] = Shape{std::move(members), value};
}

// The first pass finds the declared command, the second checks the remaining members against its
// shape. For example, {"press": "down", "held": true} fails because "press" lists no members.
void InputReplay::CheckCommand(const nlohmann::json& j, const std::string& source, int line) {
    const auto& shapes = Shapes();
    std::string command;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!shapes.count(it.key())) continue;
        // Two commands on a line would deliver one and drop the other.
        if (!command.empty()) Fail(source, line, "one command a line, not \"" + command + "\" and \"" + it.key() + "\"");
        command = it.key();
    }
    // No declared name on the line: it passes unchecked here, and Deliver or the extension judges
    // it later.
    if (command.empty()) return;
    const Shape& shape = shapes.at(command);
    const auto& members = shape.members;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "at" || key == command) continue;
        if (std::find(members.begin(), members.end(), key) == members.end())
            Fail(source, line, "\"" + command + "\" takes no member \"" + key + "\"");
    }
    const nlohmann::json& value = j[command];
    if (shape.value == Value::String && !value.is_string()) Fail(source, line, "\"" + command + "\" needs a string");
    if (command == "quit" && value != true) Fail(source, line, "\"quit\" must be true");
    if (command == "press" && value != "down" && value != "up") Fail(source, line, "\"press\" must be \"down\" or \"up\"");
    // "held" is tested here as well, because the member list only says what a line may hold, not
    // what it must.
    if (command == "key") {
        if (!value.is_string() || !KeyFromName(value.get<std::string>())) Fail(source, line, "unknown key " + value.dump());
        if (!j.contains("held") || !j["held"].is_boolean()) Fail(source, line, "\"key\" needs a boolean \"held\"");
    }
}

InputReplay InputReplay::Parse(const std::string& text, const std::string& sourceName) {
    InputReplay replay;
    replay._source = sourceName;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    double last = 0.0;
    while (std::getline(in, line)) {
        // Blank lines are counted before they are skipped, so the numbers in errors match the
        // file.
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With exceptions turned off, malformed text comes back as a discarded value, which lets
        // the error name the line.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) Fail(sourceName, number, "not a JSON object");
        if (!j.contains("at") || !j["at"].is_number()) Fail(sourceName, number, "needs a number \"at\"");
        double at = j["at"].get<double>();
        if (at < 0.0) Fail(sourceName, number, "\"at\" must not be negative");
        // Equal times are allowed and keep their file order. Feed stops at the first command that
        // is not due, so it depends on this ordering.
        if (at < last) Fail(sourceName, number, "\"at\" goes back in time");
        CheckCommand(j, sourceName, number);
        last = at;
        replay._commands.push_back(Command{at, number, std::move(j)});
    }
    return replay;
}

InputReplay InputReplay::Load(const std::string& path) {
    namespace fs = std::filesystem;
    // With the error code, status() does not throw. A missing path passes both checks below and is
    // reported when the open fails.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A directory reads as nothing forever and a device such as /dev/zero
    // never ends: only files and pipes are read, and only up to a limit.
    if (fs::is_directory(status)) throw std::invalid_argument("replay file '" + path + "' is a directory");
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_fifo(status))
        throw std::invalid_argument("replay file '" + path + "' is not a regular file");
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::invalid_argument("cannot open replay file '" + path + "'");
    std::string text;
    char chunk[65536];
    // The last, short read sets the fail state but still has bytes to keep, hence the gcount()
    // test. A file of 70000 bytes gives 65536, then 4464, then nothing.
    while (f.read(chunk, sizeof chunk) || f.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(f.gcount()));
        // Checked after each chunk, so an endless pipe is stopped at most one chunk past the
        // limit.
        if (text.size() > kMaxFileBytes)
            throw std::invalid_argument("replay file '" + path + "' is larger than " +
                                        std::to_string(kMaxFileBytes >> 20) + " MiB");
    }
    if (f.bad()) throw std::invalid_argument("replay file '" + path + "' could not be read");
    return Parse(text, path);
}

// _next advances before Deliver runs, so a command that throws is not delivered again by a later
// call. With commands at 0.5 and 0.6, a call at 0.5 delivers the first and leaves the second
// waiting.
void InputReplay::Feed(double now) {
    // The tolerance absorbs the rounding of summed frame times (30 × 1/60 ≠ 0.5 exactly).
    while (_next < _commands.size() && _commands[_next].at <= now + 1e-6) Deliver(_commands[_next++]);
}

// Public, so a command may come here without having passed through Parse; that is why the values
// are tested again. The first member recognised decides the action, and each branch returns.
void InputReplay::Deliver(const Command& c) {
    const nlohmann::json& j = c.body;
    if (j.contains("press")) {
        const auto& p = j["press"];
        // The size is read at delivery, so the press follows the current screen: 800 by 600 gives
        // (400, 300).
        Vector2 centre(Screen::width() * 0.5f, Screen::height() * 0.5f);
        if (p == "down")
            Input::QueuePointer({0, PointerPhase::Down, centre});
        else if (p == "up")
            Input::QueuePointer({0, PointerPhase::Up, centre});
        else
            Fail(_source, c.line, "\"press\" must be \"down\" or \"up\"");
        return;
    }
    if (j.contains("key")) {
        auto key = j["key"].is_string() ? KeyFromName(j["key"].get<std::string>()) : std::nullopt;
        if (!key) Fail(_source, c.line, "unknown key " + j["key"].dump());
        if (!j.contains("held") || !j["held"].is_boolean()) Fail(_source, c.line, "\"key\" needs a boolean \"held\"");
        Input::QueueKey(*key, j["held"].get<bool>());
        return;
    }
    if (j.contains("focus")) {
        if (!j["focus"].is_boolean()) Fail(_source, c.line, "\"focus\" must be true or false");
        // As the window would: a press held while the focus goes is released.
        const bool focused = j["focus"].get<bool>();
        // isFocused() is asked before SetFocused() below, so that pointers are released only on
        // the change from focused to unfocused.
        if (!focused && Application::isFocused()) Input::ReleaseHeldPointers();
        Application::SetFocused(focused);
        return;
    }
    if (j.contains("text")) {
        if (!j["text"].is_string()) Fail(_source, c.line, "\"text\" must be a string");
        Input::QueueText(j["text"].get<std::string>());
        return;
    }
    if (j.contains("composition")) {
        if (!j["composition"].is_string()) Fail(_source, c.line, "\"composition\" must be a string");
        Input::QueueComposition(j["composition"].get<std::string>());
        return;
    }
    if (j.contains("quit")) {
        Application::Quit();
        return;
    }
    // Reached only by commands with none of the members above. Without an extension, or when it
    // returns false, the command is an error.
    if (_extension && _extension(c)) return;
    Fail(_source, c.line, "unknown command " + j.dump());
}

}  // namespace Engine
