#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/CommandLine.h"

namespace Engine {

class Application;
class InputReplay;
class LockstepReader;

// How a game program is run from the outside: the run flags, the frame
// backend, the shared random seed, the trace and the scripted input.
//
//   --headless            no window and no sound device, a fixed time step, as fast as possible
//   --dt S                seconds per headless frame (default 1/60)
//   --seed N              seed of the shared random generator (default 1)
//   --save-dir DIR        where the save data lives
//   --lang CODE           the interface language ("ja", "en")
//   --replay FILE|-       scripted input; "-" reads standard input in lockstep
//   --trace FILE|-        one JSON object a line as things happen
//   --screenshot FILE --at S   a PNG of the frame at S seconds
//   --frames N            stop after N frames (a safety limit for scripted runs)
//   --record FILE         each finished game's recorded run (see RunRecorder)
//
// Besides the replay's own commands a script may "click" a button by
// "PanelClass._buttonField" (through the real pointer path, so input locks
// apply) and take a "screenshot" of the current frame (headless, that needs
// --screenshot or --offscreen for a GL context). A program declares its
// own flags on flags() before Parse, sets up its scene between Setup and Run,
// and wires what lives above the engine (the interface language) through the
// handlers.
class GameRun {
public:
    // Ranges of the numeric flags.
    static constexpr double kMinDt = 0.001;
    static constexpr double kMaxFrames = 2147483647.0;
    static constexpr double kMaxAt = 86400.0;

    explicit GameRun(std::string programName);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    const std::string& programName() const { return _programName; }
    CommandLine& flags() { return _flags; }
    const CommandLine& flags() const { return _flags; }

    // Throws std::invalid_argument naming the offending flag or value.
    void Parse(int argc, const char* const* argv);

    bool headless() const { return _flags.Has("headless"); }
    float dt() const { return _dt; }
    std::uint32_t seed() const { return _seed; }
    std::optional<std::string> language() const { return _flags.Value("lang"); }
    std::optional<std::string> saveDirectory() const { return _flags.Value("save-dir"); }
    bool lockstep() const { return _flags.ValueOr("replay", "") == "-"; }

    // Receives the --lang value during Setup.
    void SetLanguageHandler(std::function<void(const std::string&)> handler) { _onLanguage = std::move(handler); }
    // Window title and size of a windowed run (540 x 1170 unless --window says otherwise).
    void SetWindowTitle(std::string title) { _windowTitle = std::move(title); }
    // Where a lockstep run reads its commands and writes its answers
    // (standard input and output unless set). The streams must outlive the run.
    void SetLockstepStreams(std::istream& in, std::ostream& out);

    // Seeds the random generator, applies the save directory and the language,
    // opens the trace and its log sink, makes the backend and the application,
    // queues the screenshot and opens the replay. Throws std::invalid_argument
    // for a malformed replay file and std::runtime_error when the trace or the
    // window cannot be opened.
    void Setup();
    // Runs frames until something asks to quit (a "quit" command, the window
    // closing, the end of a lockstep input) or --frames is reached. Returns the
    // frames run. A malformed or unresolvable command throws
    // std::invalid_argument naming its line; a trace that could not be
    // written, or a --screenshot the run ended before, std::runtime_error.
    long Run();
    // Flushes and closes the trace and removes the hooks; the destructor calls it.
    void Shutdown();

    // The whole program: Parse (usage and exit code 2 on a bad flag), --help,
    // Setup, `buildScene`, Run, Shutdown; any error ends with its message and
    // exit code 1. In the browser the page owns the frame loop: Main returns
    // after `buildScene` and the browser runs the frames, one per animation
    // frame, so `run` must outlive main there; the page's Module.onGameEnded
    // gets the exit code when the run ends.
    static int Main(int argc, const char* const* argv, GameRun& run, const std::function<void()>& buildScene);

private:
    void DeclareRunFlags();
    void OpenReplay();
    void InstallLogSink();
    void InstallRecorder();
    // One frame of Run's loop; false once the run is over.
    bool Step();
    // After the last frame: flushes the trace and reports what failed.
    void EndRun();

    std::string _programName;
    CommandLine _flags;
    float _dt = 1.0f / 60.0f;
    long long _maxFrames = -1;
    long _frames = 0;
    std::uint32_t _seed = 1;
    std::string _windowTitle = "Vornik";
    std::function<void(const std::string&)> _onLanguage;
    std::istream* _lockstepIn = nullptr;
    std::ostream* _lockstepOut = nullptr;

    std::unique_ptr<Application> _app;
    std::unique_ptr<InputReplay> _replay;
    std::unique_ptr<LockstepReader> _lockstep;
    int _beginHook = 0;
    int _endHook = 0;
    int _logSink = 0;
    bool _setUp = false;
};

}  // namespace Engine
