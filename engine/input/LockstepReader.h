#pragma once
#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "engine/input/InputReplay.h"

namespace Engine {

// Scripted input read as the run goes, for a controller on the other end of a
// pipe: no frame runs ahead of the commands read. Each line is one JSON object:
//   {"at": S, ...}   a replay command, delivered in the first frame whose time reaches S;
//                    reading it also lets the frames before S run. An S that has
//                    already passed when the line is read is delivered before the
//                    next frame, as a line without "at" is (times only go forward)
//   {...}            a command without "at" acts before the next frame
//   {"run": S}       lets S seconds of frames run, then answers {"ready": true, "t": T}
//                    (written after everything those frames traced)
//   {"quit": true}   without "at": the next frame runs, delivers it and is the last
// The reader blocks for the next line only when the coming frame needs it. The
// end of the input ends the run once every command read has been delivered.
class LockstepReader {
public:
    using Deliver = std::function<void(const InputReplay::Command&)>;
    // Called before an answer is written, so that it follows the frames' trace.
    using BeforeAnswer = std::function<void()>;

    LockstepReader(std::istream& in, std::ostream& out, Deliver deliver, std::string sourceName = "stdin");

    void SetBeforeAnswer(BeforeAnswer hook) { _beforeAnswer = std::move(hook); }

    // Before a frame whose clock will read `nextFrameTime`: reads (and waits
    // for) lines until that frame may run. False when it may not run because
    // the input has ended. Throws std::invalid_argument("<source> line N: ...")
    // for a malformed line.
    bool WaitForFrame(double nextFrameTime);
    // In that frame, before its input is applied: delivers the commands
    // without "at" and those whose time has come, in the order read.
    void BeforeFrame(double now);
    // At the end of that frame: answers a "run" whose seconds have passed.
    void AfterFrame(double now);

    bool ended() const { return _eof && !pending() && !_runUntil; }
    int linesRead() const { return _line; }

private:
    // False at the end of the input.
    bool ReadLine();
    void Answer(double now);
    bool pending() const { return !_timed.empty() || !_now.empty(); }
    [[noreturn]] void Fail(const std::string& why) const;

    std::istream& _in;
    std::ostream& _out;
    Deliver _deliver;
    BeforeAnswer _beforeAnswer;
    std::string _source;
    int _line = 0;
    bool _eof = false;
    double _lastAt = 0.0;
    // Read, not yet delivered: commands with "at" (in time order) and without.
    std::deque<InputReplay::Command> _timed;
    std::deque<InputReplay::Command> _now;
    bool _quitRead = false;                   // a quit without "at" is waiting
    std::optional<double> _runUntil;          // the end of the current "run"
    double _lastFrame = 0.0;                  // the clock of the last frame that ran
};

}  // namespace Engine
