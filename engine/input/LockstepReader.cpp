#include "engine/input/LockstepReader.h"

#include <istream>
#include <ostream>
#include <stdexcept>

namespace Engine {

namespace {
// Frame clocks are sums of float steps: 60 × 1/60 is not exactly 1.
constexpr double kTolerance = 1e-6;
constexpr double kNow = -1.0;
}  // namespace

LockstepReader::LockstepReader(std::istream& in, std::ostream& out, Deliver deliver, std::string sourceName)
    : _in(in), _out(out), _deliver(std::move(deliver)), _source(std::move(sourceName)) {}

void LockstepReader::Fail(const std::string& why) const {
    throw std::invalid_argument(_source + " line " + std::to_string(_line) + ": " + why);
}

bool LockstepReader::WaitForFrame(double nextFrameTime) {
    for (;;) {
        if (_runUntil) {
            if (nextFrameTime <= *_runUntil + kTolerance) return true;
            // A run too short for one more frame is answered without one.
            Answer(_lastFrame);
        }
        // The frame may run once a command is known to lie beyond it: nothing
        // read later can then be due in it.
        for (const InputReplay::Command& c : _queue) {
            if (c.at > nextFrameTime + kTolerance) return true;
            // Nothing after a quit matters: the frame that delivers it is the last.
            if (c.at == kNow && c.body.contains("quit")) return true;
        }
        if (_eof) return !_queue.empty();
        if (!ReadLine()) {
            _eof = true;
            return !_queue.empty();
        }
    }
}

bool LockstepReader::ReadLine() {
    std::string text;
    for (;;) {
        if (!std::getline(_in, text)) return false;
        ++_line;
        if (text.find_first_not_of(" \t\r") != std::string::npos) break;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) Fail("not a JSON object");
    if (j.contains("run")) {
        if (!j["run"].is_number() || j["run"].get<double>() < 0.0) Fail("\"run\" needs a number of seconds, not negative");
        if (j.size() != 1) Fail("\"run\" stands alone");
        _runUntil = _lastFrame + j["run"].get<double>();
        return true;
    }
    double at = kNow;
    if (j.contains("at")) {
        if (!j["at"].is_number()) Fail("needs a number \"at\"");
        at = j["at"].get<double>();
        if (at < 0.0) Fail("\"at\" must not be negative");
        if (at < _lastAt) Fail("\"at\" goes back in time");
        _lastAt = at;
    }
    _queue.push_back(InputReplay::Command{at, _line, std::move(j)});
    return true;
}

void LockstepReader::BeforeFrame(double now) {
    for (auto it = _queue.begin(); it != _queue.end();) {
        if (it->at == kNow || it->at <= now + kTolerance) {
            InputReplay::Command command = std::move(*it);
            it = _queue.erase(it);
            _deliver(command);
        } else {
            ++it;
        }
    }
}

void LockstepReader::AfterFrame(double now) {
    _lastFrame = now;
    if (_runUntil && now + kTolerance >= *_runUntil) Answer(now);
}

void LockstepReader::Answer(double now) {
    _runUntil.reset();
    if (_beforeAnswer) _beforeAnswer();
    nlohmann::ordered_json answer;
    answer["ready"] = true;
    answer["t"] = now;
    _out << answer.dump() << '\n';
    _out.flush();
}

}  // namespace Engine
