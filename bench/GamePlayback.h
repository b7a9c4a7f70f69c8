#pragma once
// Whole games of the real program, in the benchmark's own process: the run
// flags, the scene, the recorded input and the frame loop are the program's
// (GameRun and the application's frame), so a measured frame is a frame a
// player gets. The recorded games live in bench/data/Replays; `Record` makes
// them again with a scripted player that reads the game's state (needed after
// a change of the game's flow or balance), checks from the trace that every
// chop succeeded, and writes the result the playback must reach.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameSetup.h"
#include "core/Main.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputReplay.h"
#include "engine/input/ReplayClick.h"
#include "engine/platform/Application.h"
#include "engine/platform/GameRun.h"
#include "gameplay/Kawara.h"
#include "gameplay/KawaraBase.h"
#include "gameplay/KawaraData.h"
#include "gameplay/MainStatePlaying.h"
#include "screens/MainStateResult.h"
#include "screens/MainStateTitle.h"
#include "screens/MainStateTutorial.h"
#include "screens/PlayingPanel.h"
#include "screens/ShodanGauge.h"
#include "services/UrlOpener.h"

namespace BenchGame {

using Json = nlohmann::json;

struct ReplayedGame {
    std::string name;      // file stem in bench/data/Replays
    std::string mode;      // "TimeAttack", "Choiwari", "Survival"
    unsigned seed = 1;
    int survivalChops = 0;  // Survival: successful chops before the closing miss
};

inline const std::vector<ReplayedGame>& Games() {
    static const std::vector<ReplayedGame> games = {
        {"TimeAttackPerfect", "TimeAttack", 3, 0},
        {"Choiwari", "Choiwari", 5, 0},
        {"Survival1000", "Survival", 7, 1000},
        // Long enough to show that memory stays flat however long a game lasts.
        {"Survival1500", "Survival", 7, 1500},
    };
    return games;
}

inline std::filesystem::path ReplayDir() { return std::filesystem::path(VORNIK_SOURCE_DIR) / "bench/data/Replays"; }
inline std::filesystem::path ReplayPath(const ReplayedGame& g) { return ReplayDir() / (g.name + ".jsonl"); }
inline std::filesystem::path ExpectPath(const ReplayedGame& g) { return ReplayDir() / (g.name + ".result.json"); }

// Resident memory in bytes, read without touching the heap.
inline long ResidentBytes() {
    int fd = ::open("/proc/self/statm", O_RDONLY);
    if (fd < 0) return 0;
    char buffer[128];
    ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return 0;
    buffer[n] = 0;
    long size = 0, resident = 0;
    if (std::sscanf(buffer, "%ld %ld", &size, &resident) != 2) return 0;
    return resident * ::sysconf(_SC_PAGESIZE);
}

inline Vornik::Main* FindMain() {
    static Engine::Ref<Vornik::Main> main;
    if (!main) main = Engine::World::Get().FindObjectOfType<Vornik::Main>();
    return main.get();
}
template <class T> T* CurrentState() {
    Vornik::Main* main = FindMain();
    return main ? dynamic_cast<T*>(main->CurrentState()) : nullptr;
}

// Starts the game program in this process: GameRun with the given flags,
// then the scene, as the program's main does.
inline std::unique_ptr<Engine::GameRun> StartProgram(const std::vector<std::string>& args) {
    auto run = std::make_unique<Engine::GameRun>("vornik");
    std::vector<const char*> argv{"vornik"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    run->Parse(static_cast<int>(argv.size()), argv.data());
    run->Setup();
    if (run->headless()) Quillmoor::UrlOpener::SetHandler([](const std::string&) { return true; });
    Vornik::GameSetup::RegisterAll();
    if (!Engine::SceneManager::LoadScene("Main")) throw std::runtime_error("cannot load Scenes/Main");
    return run;
}

inline std::string FreshSaveDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("vornik-bench-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Runs `body` in a child process (every game starts from a fresh process, as
// a player's does) and returns what it wrote to its pipe as one JSON object.
inline Json InChild(const std::function<Json()>& body) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFd[0]);
        std::string out;
        int code = 0;
        try {
            out = body().dump();
        } catch (const std::exception& e) {
            out = Json{{"error", e.what()}}.dump();
            code = 1;
        }
        (void)!::write(pipeFd[1], out.data(), out.size());
        ::close(pipeFd[1]);
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(pipeFd[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFd[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (text.empty()) return Json{{"error", "the child process died (status " + std::to_string(status) + ")"}};
    return Json::parse(text);
}

// --- recording -----------------------------------------------------------------

// Plays a game by reading its state: clicks through the title (and the
// tutorial), chops each stack for its good tiles' time plus half a tile, stops
// every bonus gauge at 0.85, and in Survival misses on purpose after the
// planned number of chops. Every command goes through the replay's own
// delivery and is written down with the time of the frame it was given in.
class Recorder {
public:
    Recorder(const ReplayedGame& game, float dt) : _game(game), _dt(dt) {
        _replay.SetExtension([](const Engine::InputReplay::Command& c) {
            if (!c.body.contains("click")) return false;
            Engine::ReplayClick::Queue(c.body["click"].get<std::string>());
            return true;
        });
    }

    const std::vector<Json>& lines() const { return _lines; }
    bool done() const { return _done; }

    // Runs in the Begin stage, where a replay's commands are delivered.
    void BeforeFrame() {
        if (_wait > 0) {
            --_wait;
            return;
        }
        switch (_phase) {
            case 0:
                if (CurrentState<Vornik::MainStateTitle>()) Next(60);
                return;
            case 1:
                Give({{"click", "TitlePanel._startButton"}});
                Next(30);
                return;
            case 2:
                if (_game.mode == "TimeAttack") {
                    Give({{"click", "TitlePanel._normalButton"}});
                    _phase = 10;
                } else if (_game.mode == "Choiwari") {
                    Give({{"click", "TitlePanel._choiwariButton"}});
                    Next(0);
                } else {
                    Give({{"key", "LeftShift"}, {"held", true}});
                    Give({{"key", "LeftControl"}, {"held", true}});
                    _phase = 5;
                    _wait = 1;
                }
                return;
            case 3:  // Choiwari: the master's introduction
                if (CurrentState<Vornik::MainStateTutorial>()) Next(30);
                return;
            case 4:
                Give({{"click", "TalkPanel._skipButton"}});
                _talkStep = 0;
                _phase = 8;
                _wait = 48;
                return;
            case 5:
                Give({{"click", "TitlePanel._survivalModeButton"}});
                _phase = 6;
                return;
            case 6:
                if (!CurrentState<Vornik::MainStateTutorial>()) return;
                Give({{"key", "LeftShift"}, {"held", false}});
                Give({{"key", "LeftControl"}, {"held", false}});
                _phase = 7;
                _wait = 30;
                return;
            case 7:
                Give({{"click", "TalkPanel._skipButton"}});
                _phase = 10;
                return;
            case 8:
                Give({{"click", _talkStep == 0 ? "TalkPanel._readFinishButton" : "TalkPanel._screenTap"}});
                if (++_talkStep == 2) _phase = 10;
                _wait = 48;
                return;
            case 10:
                Play();
                return;
            case 11:  // the closing talk
                Give({{"click", "TalkPanel._skipButton"}});
                _phase = 12;
                return;
            case 12:
                if (CurrentState<Vornik::MainStateResult>()) Next(60);
                return;
            case 13:
                Give({{"quit", true}});
                _done = true;
                _phase = 14;
                return;
            default:
                return;
        }
    }

private:
    void Next(int wait) {
        ++_phase;
        _wait = wait;
    }
    void Give(Json command) {
        const double at = std::round((Engine::Time::realtimeSinceStartup() - _dt * 0.25) * 1e6) / 1e6;
        Json line = Json{{"at", at}};
        line.update(command);
        _lines.push_back(line);
        _replay.Deliver({at, static_cast<int>(_lines.size()), command});
    }

    void Play() {
        using Step = Vornik::MainStatePlaying::Step;
        auto* play = CurrentState<Vornik::MainStatePlaying>();
        if (!play) {
            if (CurrentState<Vornik::MainStateResult>()) _phase = 12;
            return;
        }
        if (_holdFrames > 0) {
            if (--_holdFrames == 0) Give({{"press", "up"}});
            return;
        }
        if (play->step() == Step::End) {
            // The master calls time; his closing talk is skipped a second later.
            _phase = 11;
            _wait = 90;
            return;
        }
        if (play->step() == Step::HandUp) {
            Vornik::KawaraBase* stack = play->currentKawaraBase();
            if (!stack || !stack->IsPlayable()) return;
            double seconds = 0.05;
            for (const auto& tile : stack->kawaras())
                if (tile && tile->data().isGood) seconds += tile->data().time;
            const bool miss = _game.survivalChops > 0 && _chops == _game.survivalChops;
            if (miss) seconds = 0.05;
            Give({{"press", "down"}});
            _holdFrames = static_cast<int>(std::lround(seconds / _dt));
            ++_chops;
        } else if (play->step() == Step::Shodan && play->panel()) {
            Vornik::ShodanGauge* gauge = play->panel()->shodanGauge();
            if (gauge && !gauge->isStop() && gauge->fill() >= 0.845f) {
                Give({{"press", "down"}});
                _holdFrames = 1;
            }
        }
    }

    ReplayedGame _game;
    float _dt;
    Engine::InputReplay _replay = Engine::InputReplay::Parse("", "recorder");
    std::vector<Json> _lines;
    int _phase = 0;
    int _wait = 0;
    int _talkStep = 0;
    int _holdFrames = 0;
    int _chops = 0;
    bool _done = false;
};

// Records one game and checks it; returns what the playback must reach.
inline Json Record(const ReplayedGame& game) {
    const std::string dir = FreshSaveDir("record-" + game.name);
    const std::string trace = dir + "/trace.jsonl";
    auto run = StartProgram({"--headless", "--seed", std::to_string(game.seed), "--save-dir", dir, "--trace", trace});
    Recorder recorder(game, run->dt());
    const int hook = Engine::World::Get().AddStageHook(Engine::FrameStage::Begin, [&] { recorder.BeforeFrame(); });
    long frames = 0;
    while (!Engine::Application::quitRequested() && frames < 60L * 60 * 60) {
        Engine::Application::current()->RunFrame();
        ++frames;
    }
    Engine::World::Get().RemoveStageHook(hook);
    run->Shutdown();
    if (!recorder.done()) throw std::runtime_error(game.name + ": the scripted game did not finish");

    // Every chop a success, but Survival's planned last one.
    int chops = 0, failed = 0;
    Json result;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        Json e = Json::parse(line);
        if (e["event"] == "chop") {
            ++chops;
            failed += e["success"] == false;
        } else if (e["event"] == "result") {
            result = e;
        }
    }
    const int allowedFailures = game.survivalChops > 0 ? 1 : 0;
    if (failed != allowedFailures || result.is_null())
        throw std::runtime_error(game.name + ": " + std::to_string(failed) + " of " + std::to_string(chops) +
                                 " chops failed in the recording");
    std::filesystem::create_directories(ReplayDir());
    std::ofstream out(ReplayPath(game));
    for (const Json& l : recorder.lines()) out << l.dump() << "\n";
    Json expect = {{"seed", game.seed}, {"frames", frames}, {"chops", chops},
                   {"score", result["score"]}, {"red", result["red"]}};
    std::ofstream(ExpectPath(game)) << expect.dump(2) << "\n";
    std::filesystem::remove_all(dir);
    return expect;
}

inline Json ReadExpect(const ReplayedGame& game) {
    std::ifstream in(ExpectPath(game));
    if (!in) throw std::runtime_error("no recorded result " + ExpectPath(game).string() + " (run with --record)");
    return Json::parse(in);
}

// Whether the finished game reached the recorded result; the result state
// holds it once the game is over.
inline std::string CheckResult(const ReplayedGame& game, const Json& expect) {
    auto* result = CurrentState<Vornik::MainStateResult>();
    if (!result) return "the game did not reach its result";
    if (result->score() != expect["score"].get<int>() || result->redKawaraCount() != expect["red"].get<int>())
        return "score " + std::to_string(result->score()) + " (recorded " + expect["score"].dump() + "), red tiles " +
               std::to_string(result->redKawaraCount());
    (void)game;
    return "";
}

}  // namespace BenchGame
