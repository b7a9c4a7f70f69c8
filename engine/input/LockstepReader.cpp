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
        // read later can then be due in it. Nothing after a quit matters: the
        // frame that delivers it is the last.
        if (_quitRead || (!_timed.empty() && _timed.back().at > nextFrameTime + kTolerance)) return true;
        if (_eof) return pending();
        if (!ReadLine()) {
            _eof = true;
            return pending();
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
        if (!j["run"].is_number() || !(j["run"].get<double>() >= 0.0)) Fail("\"run\" needs a number of seconds, not negative");
        if (j.size() != 1) Fail("\"run\" stands alone");
        _runUntil = _lastFrame + j["run"].get<double>();
        return true;
    }
    InputReplay::CheckCommand(j, _source, _line);
    if (j.contains("at")) {
        if (!j["at"].is_number()) Fail("needs a number \"at\"");
        const double at = j["at"].get<double>();
        if (!(at >= 0.0)) Fail("\"at\" must not be negative");
        if (at < _lastAt) Fail("\"at\" goes back in time");
        _lastAt = at;
        _timed.push_back(InputReplay::Command{at, _line, std::move(j)});
    } else {
        if (j.contains("quit")) _quitRead = true;
        _now.push_back(InputReplay::Command{kNow, _line, std::move(j)});
    }
    return true;
}

void LockstepReader::BeforeFrame(double now) {
    // Only the commands due are looked at, so a frame costs the same however
    // many lines wait behind them. The two queues are merged in the order read.
    for (;;) {
        const bool timedDue = !_timed.empty() && _timed.front().at <= now + kTolerance;
        if (!timedDue && _now.empty()) break;
        std::deque<InputReplay::Command>& from =
            !timedDue ? _now : _now.empty() || _timed.front().line < _now.front().line ? _timed : _now;
        InputReplay::Command command = std::move(from.front());
        from.pop_front();
        if (command.at == kNow && command.body.contains("quit")) _quitRead = false;
        _deliver(command);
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
