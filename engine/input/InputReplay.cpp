#include "engine/input/InputReplay.h"

#include <fstream>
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
}  // namespace

InputReplay InputReplay::Parse(const std::string& text, const std::string& sourceName) {
    InputReplay replay;
    replay._source = sourceName;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    double last = 0.0;
    while (std::getline(in, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) Fail(sourceName, number, "not a JSON object");
        if (!j.contains("at") || !j["at"].is_number()) Fail(sourceName, number, "needs a number \"at\"");
        double at = j["at"].get<double>();
        if (at < 0.0) Fail(sourceName, number, "\"at\" must not be negative");
        if (at < last) Fail(sourceName, number, "\"at\" goes back in time");
        last = at;
        replay._commands.push_back(Command{at, number, std::move(j)});
    }
    return replay;
}

InputReplay InputReplay::Load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::invalid_argument("cannot open replay file '" + path + "'");
    std::stringstream ss;
    ss << f.rdbuf();
    return Parse(ss.str(), path);
}

void InputReplay::Feed(double now) {
    // The tolerance absorbs the rounding of summed frame times (30 × 1/60 ≠ 0.5 exactly).
    while (_next < _commands.size() && _commands[_next].at <= now + 1e-6) Deliver(_commands[_next++]);
}

void InputReplay::Deliver(const Command& c) {
    const nlohmann::json& j = c.body;
    if (j.contains("press")) {
        const auto& p = j["press"];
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
    if (_extension && _extension(c)) return;
    Fail(_source, c.line, "unknown command " + j.dump());
}

}  // namespace Engine
