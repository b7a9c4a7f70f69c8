// Recorded games of the real program, played back by the verifier: an honest
// run of each mode verifies with the score the game showed, and its playback
// goes through the same events at the same frames; a run changed in any way
// that matters is rejected with its reason.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/VornikBot.h"
#include "engine/input/RunRecording.h"
#include "verify/RunVerifier.h"

using namespace VornikTest;
using Engine::RunRecording;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that cannot be opened gives an empty vector, not an error: the iterators of a failed
// stream are equal from the start. The tests therefore check that a recorded run is not empty
// before they use it.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // verifier, started later as another process, then finds the whole file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// One game as the player's program recorded it, with what its trace showed.
struct RecordedGame {
    Bytes run;
    Json result;              // the "result" trace line
    std::vector<Json> trace;  // the program's whole trace
};

// --- games played by the bot ------------------------------------------------

// The result of the game just played, and the run the program wrote for it.
RecordedGame Finish(Bot& bot, const std::optional<Json>& result, const std::string& record) {
    // Without a result the game comes back with an empty run, which the callers' checks turn into
    // a clear failure. The run is read here, while the program is still going, because the next
    // game of the same session records to the same path.
    RecordedGame game;
    EXPECT_TRUE(result) << bot.Tail();
    if (!result) return game;
    game.result = *result;
    game.run = ReadBytes(record);
    // These are the events of the session up to now, earlier games included. PlayEvents later cuts
    // them down to the last game.
    game.trace = bot.events();
    return game;
}

// Choiwari through its tutorial: chops of every kind, then retired.
RecordedGame PlayChoiwari(Bot& bot, const std::string& record, double linger) {
    // The steps use EXPECT and not ASSERT because a fatal assertion can stand only in a function
    // that returns void. A step that fails is reported, and play goes on to the next one.
    EXPECT_TRUE(bot.ReachTitle(linger));
    bot.ChooseMode("_choiwariButton");
    EXPECT_TRUE(bot.PassChoiwariTutorial(linger));
    EXPECT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));
    for (double seconds : {0.85, 0.75, 0.95, 0.35}) EXPECT_TRUE(bot.Chop(seconds)) << bot.Tail();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(bot.ChopSuccess()) << bot.Tail();
    return Finish(bot, bot.Retire(), record);
}

// A whole TimeAttack game: perfect chops and good bonuses until the clock ends it.
RecordedGame PlayTimeAttack(Bot& bot, const std::string& record) {
    EXPECT_TRUE(bot.ReachTitle(2.5));
    bot.Click("TitlePanel._startButton");
    bot.Click("TitlePanel._normalButton");
    EXPECT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));
    // The call that ends the game is looked up in the program's trace. The loop below asks again
    // after each round of play, so a bonus already begun is played out before the loop can stop.
    auto timeCalled = [&] { return bot.MasterSaid("Sokomade"); };
    while (!timeCalled()) {
        auto chop = bot.ChopSuccess(false);
        if (!chop) break;
        bot.RunFrames(2);
        // Only a "Shodan" call after this chop starts a bonus. With another call, or none within
        // the two frames just run, the loop goes straight on to the next chop.
        auto next = bot.FindAfter("roushi", *chop);
        if (!next || (*next)["type"] != "Shodan") continue;
        auto start = bot.WaitFor(
            [](const Json& e) { return e["event"] == "sound" && e["channel"] == "Se" && e["name"] == "ShakuHachi"; },
            5.0, "gauge start");
        if (!start) break;
        // The press is aimed at a frame counted from the gauge's sound, so it does not depend on
        // when the bot noticed the sound. At 60 frames a second 1.84 s is 110.4 frames, rounded to
        // 110: a gauge heard at frame 1000 is pressed at frame 1111.
        const long press = (*start)["frame"].get<long>() + 1 + std::lround(1.84 / bot.dt());
        // This stops one frame short of the target, since the press sent next takes effect in the
        // single frame run after it. In the example above the bot runs up to frame 1110 and the
        // press falls in 1111.
        bot.RunFrames(press - 1 - bot.frame());
        bot.Send({{"press", "down"}});
        bot.RunFrames(1);
        bot.Send({{"press", "up"}});
        // The search begins at the gauge's own index in the trace, so the result of an earlier
        // bonus cannot be taken for this one. The release sent just before is played while this
        // waits.
        bot.WaitFor([](const Json& e) { return e["event"] == "shodan"; }, 5.0, (*start)["_index"], "bonus result");
    }
    // The loop also ends when a chop fails or no gauge starts. This check tells such a stuck game
    // from one that the clock ended.
    EXPECT_TRUE(timeCalled()) << bot.Tail();
    bot.RunSeconds(1.0);
    bot.Click("TalkPanel._skipButton");
    return Finish(bot, bot.WaitForEvent("result", 5.0), record);
}

// Survival opened with the two keys: two successes, then a tile released early.
RecordedGame PlaySurvival(Bot& bot, const std::string& record) {
    EXPECT_TRUE(bot.ReachTitle(0.0));
    bot.Click("TitlePanel._startButton");
    // Both keys go down and a frame is run before the button is clicked, so the game sees them
    // held at the click. They are let go only after the tutorial state has been reached.
    bot.Key("LeftShift", true);
    bot.Key("LeftControl", true);
    bot.RunFrames(1);
    bot.Click("TitlePanel._survivalModeButton");
    EXPECT_TRUE(bot.WaitForState("MainStateTutorial", 2.0));
    bot.Key("LeftShift", false);
    bot.Key("LeftControl", false);
    bot.RunSeconds(0.5);
    bot.Click("TalkPanel._skipButton");
    EXPECT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(bot.ChopSuccess()) << bot.Tail();
    auto stack = bot.NextStack();
    EXPECT_TRUE(stack);
    if (stack) {
        // Letting go 0.05 s before the good time, three frames at 60 a second, makes this chop
        // miss. The miss ends the game, which the wait for "Sokomade" below confirms, and the
        // score stays at the two successes.
        EXPECT_TRUE(bot.Chop(Bot::GoodTime(*stack) - 0.05));
    }
    bot.RunFrames(2);
    EXPECT_TRUE(bot.WaitForRoushi("Sokomade", 2.0));
    bot.RunSeconds(1.0);
    bot.Click("TalkPanel._skipButton");
    return Finish(bot, bot.WaitForEvent("result", 5.0), record);
}

// The tests that use this count on a score of 2, which comes from the moves of PlaySurvival. The
// run was already read inside it, so the program can be ended here and its exit code checked
// before the game is handed back.
RecordedGame RecordSurvival(const std::string& dir, unsigned seed = 5) {
    const std::string record = dir + "/survival.run";
    Bot bot(dir, seed, 1.0 / 60.0, "--record " + record);
    RecordedGame game = PlaySurvival(bot, record);
    EXPECT_EQ(bot.Finish(), 0) << bot.stderrText();
    return game;
}

// --- the verifier program ----------------------------------------------------

struct VerifierAnswer {
    // Stays at -1 unless the command ended normally, so it cannot be mistaken for an exit code of
    // the verifier.
    int code = -1;
    Json line;          // the one line on standard output
    std::string lines;  // all of standard output
    std::string errors;
};

// Runs vornik-verify with `args` (and `environment`, "NAME=value ..."); `input`
// (when not empty) is piped to its standard input.
VerifierAnswer RunVerifier(const std::string& dir, const std::string& args, const std::string& input = {},
                           const std::string& environment = {}) {
    const std::string out = dir + "/verify-out.txt", err = dir + "/verify-err.txt";
    // The assignments stand before the program's name, so the shell sets them for this one command
    // and the test's own environment is untouched. Leak checking is off so that a leak report in a
    // sanitizer build does not change the exit code under test.
    std::string cmd = environment + " ASAN_OPTIONS=detect_leaks=0 " + std::string(VERIFY_BIN) + " " + args;
    // The input is the path of a file, not its contents. When it is empty the verifier inherits
    // the standard input of the test.
    if (!input.empty()) cmd += " < " + input;
    cmd += " > " + out + " 2> " + err;
    const int rc = std::system(cmd.c_str());
    VerifierAnswer answer;
    // The shell's answer is a wait status, not an exit code: on Linux an exit code of 2 arrives as
    // 512 and has to be unpacked.
    answer.code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream o(out), e(err);
    answer.lines.assign(std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>());
    answer.errors.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    // The last argument turns parse exceptions off: empty or broken output gives a discarded
    // value, which the is_object checks of the callers catch. Without a newline the whole output
    // is parsed.
    answer.line = Json::parse(answer.lines.substr(0, answer.lines.find('\n')), nullptr, false);
    return answer;
}

// The game's own events of the last game in a trace, each with its frame
// counted from the frame play began: a faithful playback has the same list.
std::vector<Json> PlayEvents(const std::vector<Json>& trace) {
    static const std::set<std::string> kinds = {"stack", "chop", "shodan", "roushi", "result"};
    long begin = -1;
    std::vector<Json> events;
    for (const Json& e : trace) {
        if (e["event"] == "state" && e["name"] == "MainStatePlaying") {
            // Each entry into play restarts the count and drops what was gathered, so just the
            // last game of a session remains. If play begins at frame 900, a chop at frame 960 is
            // listed at frame 60.
            begin = e["frame"].get<long>();
            events.clear();
        }
        if (begin < 0 || !kinds.count(e["event"].get<std::string>())) continue;
        Json copy = e;
        // The time and the index depend on what the session did before this game, so they would
        // differ between a recording and its playback. Erasing a key that is absent does nothing,
        // so traces without an index pass through too.
        copy.erase("t");
        copy.erase("_index");
        copy["frame"] = e["frame"].get<long>() - begin;
        events.push_back(copy);
    }
    return events;
}

// A failed ASSERT in here leaves this function but not the test that called it, so a second game
// is still checked after the first has failed. The name labels the failures and also the files,
// which keeps two games in one folder apart.
void ExpectVerified(const std::string& dir, const RecordedGame& game, const std::string& name) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(game.run.empty()) << "no run was recorded";
    const std::string path = dir + "/" + name + ".run", trace = dir + "/" + name + "-playback.jsonl";
    WriteBytes(path, game.run);
    const VerifierAnswer answer = RunVerifier(dir, path + " --trace " + trace);
    ASSERT_EQ(answer.code, 0) << answer.lines << answer.errors;
    const Json& v = answer.line;
    ASSERT_TRUE(v.is_object()) << answer.lines;
    ASSERT_EQ(v["ok"], true) << v;
    EXPECT_EQ(v["mode"], game.result["gameMode"]);
    EXPECT_EQ(v["score"], game.result["score"]);
    EXPECT_EQ(v["result"], true);
    EXPECT_EQ(v["version"], RunRecording::kVersion);
    EXPECT_EQ(v["level"], 1);
    // The verdict counts boards in another order than the run counts modes. A Survival run has
    // mode 2 and belongs to board 1, while Choiwari, mode 0, belongs to board 2.
    const int boards[] = {2, 0, 1};  // by GameMode value: Choiwari, TimeAttack, Survival
    const RunRecording run = RunRecording::Decode(game.run);
    EXPECT_EQ(v["board"], boards[run.mode]);
    EXPECT_EQ(v["frames"], run.frames.size());
    EXPECT_NEAR(v["seconds"].get<double>(), run.Duration(), 0.01);
    // If the first newline is also the last character, the output is exactly one complete line.
    EXPECT_EQ(answer.lines.find('\n'), answer.lines.size() - 1) << "one line: " << answer.lines;

    const std::vector<Json> original = PlayEvents(game.trace), playback = PlayEvents(ReadTrace(trace));
    // Two empty lists would compare equal, so a minimum is asked of the recorded game first. The
    // sizes are compared before the loop because it uses one index for both lists.
    ASSERT_GT(original.size(), 5u);
    ASSERT_EQ(playback.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) ASSERT_EQ(playback[i], original[i]) << "event " << i;
}

// --- an honest game of each mode ---------------------------------------------

TEST(RunVerifyTest, TwoChoiwariGamesOfOneSessionVerifyWithTheirScores) {
    // The second game starts on a world the first has used (pools filled, the
    // random generator moved on): its run must not depend on that.
    const std::string dir = TempDir("verify-choiwari");
    const std::string record = dir + "/choiwari.run";
    Bot bot(dir, 7, 1.0 / 60.0, "--record " + record);
    // The bytes are already in memory when the second game replaces the file at the same path.
    const RecordedGame first = PlayChoiwari(bot, record, 3.0);
    bot.RunSeconds(2.0);
    bot.Click("ResultPanel._endButton");
    const RecordedGame second = PlayChoiwari(bot, record, 0.0);
    EXPECT_EQ(bot.Finish(), 0) << bot.stderrText();
    // Equal bytes would mean that the file of the first game was read twice, and the second game
    // would then not be tested at all.
    ASSERT_NE(first.run, second.run);
    ExpectVerified(dir, first, "first");
    ExpectVerified(dir, second, "second");
}

TEST(RunVerifyTest, AWholeTimeAttackGameVerifiesWithItsScore) {
    const std::string dir = TempDir("verify-timeattack");
    const std::string record = dir + "/timeattack.run";
    Bot bot(dir, 3, 1.0 / 60.0, "--record " + record);
    const RecordedGame game = PlayTimeAttack(bot, record);
    EXPECT_EQ(bot.Finish(), 0) << bot.stderrText();
    // The score must be high enough to show that the bonus branch of the bot took part, so that
    // bonuses are covered by the playback as well.
    ASSERT_GT(game.result["score"].get<long>(), 100000) << "a game with bonuses";
    ExpectVerified(dir, game, "timeattack");
}

TEST(RunVerifyTest, ASurvivalGameVerifiesWithItsScoreAtAnotherFrameTime) {
    // A display at 50 Hz: the run carries its own frame times.
    const std::string dir = TempDir("verify-survival");
    const std::string record = dir + "/survival.run";
    Bot bot(dir, 9, 1.0 / 50.0, "--record " + record);
    const RecordedGame game = PlaySurvival(bot, record);
    EXPECT_EQ(bot.Finish(), 0) << bot.stderrText();
    EXPECT_EQ(game.result["score"], 2);
    ExpectVerified(dir, game, "survival");
}

// --- the program's interface -------------------------------------------------

TEST(RunVerifyTest, TheProgramReadsAFileOrStandardInputAndComparesAClaim) {
    const std::string dir = TempDir("verify-program");
    const RecordedGame game = RecordSurvival(dir);
    ASSERT_FALSE(game.run.empty());
    const std::string path = dir + "/game.run";
    WriteBytes(path, game.run);

    struct Case {
        std::string args, input;
        int code;
        const char* error;  // nullptr: accepted
    };
    // A rejected run still ends with exit code 0, as the verifier did its work and the verdict is
    // in the line it printed. Code 2 is kept for the command lines further down that give no
    // verdict. The honest score is 2 on board 1, so a claim of 3 or of board 0 must fail.
    const Case cases[] = {
        {"-", path, 0, nullptr},
        {"", path, 0, nullptr},
        {path + " --board 1 --score 2", "", 0, nullptr},
        {path + " --board 0", "", 0, "wrong mode"},
        {path + " --score 3", "", 0, "mismatch"},
        {"-", "/dev/null", 0, "malformed"},
        {"/etc/hostname", "", 0, "malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " < " + c.input);
        const VerifierAnswer a = RunVerifier(dir, c.args, c.input);
        EXPECT_EQ(a.code, c.code) << a.lines << a.errors;
        ASSERT_TRUE(a.line.is_object()) << a.lines << a.errors;
        EXPECT_EQ(a.line["ok"], c.error == nullptr) << a.line;
        if (c.error) {
            EXPECT_EQ(a.line["error"], c.error) << a.line;
            EXPECT_FALSE(a.line["detail"].get<std::string>().empty());
        } else {
            EXPECT_EQ(a.line["score"], 2);
            EXPECT_EQ(a.line["mode"], "Survival");
        }
    }

    // Wrong command lines say so on standard error, and print no verdict.
    for (const std::string& args : std::vector<std::string>{"--board 3 " + path, "--score 1.5 " + path, "--frobnicate", path + " " + path,
                                   dir + "/missing.run"}) {
        SCOPED_TRACE(args);
        const VerifierAnswer a = RunVerifier(dir, args);
        EXPECT_EQ(a.code, 2) << a.lines;
        EXPECT_TRUE(a.lines.empty()) << a.lines;
        EXPECT_NE(a.errors.find("vornik-verify: "), std::string::npos) << a.errors;
    }

    const VerifierAnswer versions = RunVerifier(dir, "--versions");
    EXPECT_EQ(versions.code, 0);
    EXPECT_EQ(versions.line["versions"], Json::array({RunRecording::kVersion})) << versions.lines;

    // A CPU limit the playback cannot keep ends it with a verdict, not a kill.
    // The limit is a fraction of a second: an optimised build plays the
    // idle hour below in well under a second.
    const std::string big = dir + "/long.run";
    // The added frames carry no events, so the positions that later frames hold into the event
    // list stay right. 3500 * 60 frames of a sixtieth make 3500 s, or 58 minutes and 20 seconds.
    RunRecording long_ = RunRecording::Decode(game.run);
    // Most of an hour idle before the first chop (Survival has no clock):
    // within the limits, and slow to play.
    long_.frames.insert(long_.frames.begin(), 3500 * 60, RunRecording::Frame{1.0f / 60, 0, 0});
    WriteBytes(big, long_.Encode());
    // It also takes away the save data it made for the playback.
    const std::string tmp = dir + "/tmp";
    std::filesystem::create_directories(tmp);
    // The folder for temporary files is a new, empty one given through the environment, so
    // whatever the verifier leaves behind after being cut off shows up in it.
    const VerifierAnswer slow = RunVerifier(dir, big + " --cpu-seconds 0.05", {}, "TMPDIR=" + tmp);
    EXPECT_EQ(slow.code, 0) << slow.lines << slow.errors;
    EXPECT_EQ(slow.line["error"], "too long") << slow.lines;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "a folder was left in " << tmp;
}

// --- tampering -----------------------------------------------------------------

// A run as frames of events, for editing.
struct EditableRun {
    // A recorded frame points into one shared event list by position and count, which an edit
    // would have to renumber. Here each frame owns its events instead, and Encode lays the shared
    // list out again. The header supplies the rest, such as mode, seed and score. An edit must
    // keep frames and dts at the same length, as they are read by the same index.
    RunRecording header;
    std::vector<std::vector<RunRecording::Event>> frames;
    std::vector<float> dts;

    explicit EditableRun(const RunRecording& run) : header(run) {
        for (const RunRecording::Frame& f : run.frames) {
            const auto events = run.EventsOf(f);
            frames.emplace_back(events.begin(), events.end());
            dts.push_back(f.dt);
        }
    }
    Bytes Encode() const {
        RunRecording run = header;
        run.frames.clear();
        run.events.clear();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            RunRecording::Frame f;
            f.dt = dts[i];
            // The start is taken before this frame's events are appended. Frames with 0, 2 and 1
            // events get the starts 0, 0 and 2.
            f.firstEvent = static_cast<std::uint32_t>(run.events.size());
            f.eventCount = static_cast<std::uint32_t>(frames[i].size());
            run.events.insert(run.events.end(), frames[i].begin(), frames[i].end());
            run.frames.push_back(f);
        }
        return run.Encode();
    }
    // The frame of the first press that is held over frames (a chop, not a click).
    std::size_t FirstHeldPress() const {
        // A click has its press and its release in the same frame and is passed over. If nothing
        // is held the number of frames is returned, which makes a search that begins after it find
        // nothing.
        for (std::size_t i = 0; i < frames.size(); ++i) {
            bool down = false, up = false;
            for (const auto& e : frames[i]) {
                down |= e.kind == RunRecording::EventKind::PointerDown;
                up |= e.kind == RunRecording::EventKind::PointerUp;
            }
            if (down && !up) return i;
        }
        return frames.size();
    }
};

TEST(RunVerifyTest, TamperedRunsAreRejectedWithTheirReason) {
    const std::string dir = TempDir("verify-tamper");
    const RecordedGame game = RecordSurvival(dir);
    ASSERT_FALSE(game.run.empty());
    const RunRecording honest = RunRecording::Decode(game.run);
    ASSERT_EQ(honest.score, 2);

    using Edit = std::function<Bytes()>;
    struct Case {
        const char* name;
        Edit edit;
        std::set<std::string> errors;  // empty: accepted
        Vornik::RunVerifier::Options options = {};
    };
    // The edit is run later, in the loop over the cases, and works on its own copy of the honest
    // run, so no case sees the change of another. Encoding again keeps the bytes well formed: the
    // rejection has to come from what the run says, not from damaged data.
    auto header = [&](auto change) {
        return [&honest, change] {
            RunRecording r = honest;
            change(r);
            return r.Encode();
        };
    };
    auto frames = [&](auto change) {
        return [&honest, change] {
            EditableRun r(honest);
            change(r);
            return r.Encode();
        };
    };
    Vornik::RunVerifier::Options claimsThree, claimsBoardZero, claimsTwoOnBoardOne;
    claimsThree.claimedScore = 3;
    claimsBoardZero.claimedBoard = 0;
    claimsTwoOnBoardOne.claimedScore = 2;
    claimsTwoOnBoardOne.claimedBoard = 1;
    // Where two errors are listed either is right: a game played under another mode or seed may
    // never reach a result, or may reach one that differs from the recorded score.
    std::vector<Case> cases = {
        {"the honest run", [&] { return game.run; }, {}},
        {"the honest run with a true claim", [&] { return game.run; }, {}, claimsTwoOnBoardOne},
        {"a higher score written into the run", header([](RunRecording& r) { r.score = 999999999; }), {"mismatch"}},
        {"a claim above the played score", [&] { return game.run; }, {"mismatch"}, claimsThree},
        {"a Survival run sent to the TimeAttack board", [&] { return game.run; }, {"wrong mode"}, claimsBoardZero},
        {"the run relabelled as TimeAttack", header([](RunRecording& r) { r.mode = 1; }), {"no result", "mismatch"}},
        {"a start at level 3", header([](RunRecording& r) { r.level = 3; }), {"mismatch"}},
        {"another seed", header([](RunRecording& r) { r.seed ^= 0x5555; }), {"mismatch", "no result"}},
        {"a later run version", [&] {
             Bytes b = game.run;
             // The version is changed in the encoded bytes, where it stands at index 4.
             b[4] = static_cast<std::uint8_t>(RunRecording::kVersion + 1);
             return b;
         },
         {"wrong version"}},
        {"the first chop released a fifth of a second later", frames([](EditableRun& r) {
             const std::size_t press = r.FirstHeldPress();
             for (std::size_t i = press + 1; i < r.frames.size(); ++i) {
                 auto& events = r.frames[i];
                 auto up = std::find_if(events.begin(), events.end(), [](const RunRecording::Event& e) {
                     return e.kind == RunRecording::EventKind::PointerUp;
                 });
                 if (up == events.end()) continue;
                 // The event is copied before it is erased, as erasing makes the iterator invalid.
                 // Twelve frames at 60 a second are the fifth of a second in the name: a release
                 // in frame 300 moves to frame 312.
                 const RunRecording::Event moved = *up;
                 events.erase(up);
                 r.frames[i + 12].push_back(moved);
                 return;
             }
         }),
         {"mismatch"}},
        {"every input taken out", frames([](EditableRun& r) {
             for (auto& f : r.frames) f.clear();
         }),
         {"no result"}},
        {"the last second cut off", frames([](EditableRun& r) {
             // Sixty frames are one second of this recording. Both lists are cut alike, or times
             // and events would no longer belong together.
             r.frames.resize(r.frames.size() - 60);
             r.dts.resize(r.dts.size() - 60);
         }),
         {"no result"}},
        {"a second of frames after the result", frames([](EditableRun& r) {
             for (int i = 0; i < 60; ++i) {
                 r.frames.emplace_back();
                 r.dts.push_back(1.0f / 60);
             }
         }),
         {"mismatch"}},
        {"the whole game played at 1000 frames a second", frames([](EditableRun& r) {
             for (float& dt : r.dts) dt = 1.0f / 1000;
         }),
         {"malformed"}},
        {"one frame of a tenth of a millisecond", frames([](EditableRun& r) { r.dts[r.dts.size() / 2] = 1e-4f; }),
         {"malformed"}},
        {"an hour of frames added before the end", frames([](EditableRun& r) {
             // The frames go in before the last one, so the run still closes with its own final
             // frame. At one second each, 3700 of them pass the hour without making the run large.
             r.frames.insert(r.frames.end() - 1, 3700, {});
             r.dts.insert(r.dts.end() - 1, 3700, 1.0f);
         }),
         {"too long"}},
        {"cut in half", [&] { return Bytes(game.run.begin(), game.run.begin() + static_cast<long>(game.run.size() / 2)); },
         {"malformed"}},
        {"random bytes", [&] {
             Bytes b(game.run.size());
             // The bytes look random but are the same at each run, beginning 13, 252, 235, so a
             // failure can be repeated.
             for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7919 + 13);
             return b;
         },
         {"malformed"}},
        {"no bytes", [] { return Bytes(); }, {"malformed"}},
        {"more bytes than a run may have", [] { return Bytes(300 * 1024, 'V'); }, {"too long"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.edit();
        // The verifier is called as a function here, which lets a case pass its claims directly as
        // options and spares a new process for each case.
        const Vornik::RunVerifier::Verdict v = Vornik::RunVerifier::Verify(bytes, c.options);
        if (c.errors.empty()) {
            EXPECT_TRUE(v.ok) << v.ToJson();
            EXPECT_EQ(v.score, 2);
            EXPECT_EQ(v.board, 1);
        } else {
            EXPECT_FALSE(v.ok) << v.ToJson();
            EXPECT_TRUE(c.errors.count(v.error)) << v.ToJson();
            EXPECT_FALSE(v.detail.empty());
        }
    }
}

// --- what the verifier links ----------------------------------------------------

TEST(RunVerifyTest, TheVerifierNeedsNoWindowGraphicsSoundOrFontLibraries) {
    const std::string dir = TempDir("verify-needed");
    const std::string out = dir + "/needed.txt";
    // This lists what the program itself names as needed, not what those libraries load in their
    // turn.
    ASSERT_EQ(std::system(("readelf -d " + std::string(VERIFY_BIN) + " > " + out).c_str()), 0);
    std::ifstream in(out);
    std::vector<std::string> needed;
    for (std::string line; std::getline(in, line);)
        if (line.find("(NEEDED)") != std::string::npos) needed.push_back(line);
    ASSERT_FALSE(needed.empty()) << "a dynamically linked program names what it needs";
    // The names are matched as parts of a line, so "libGL" also covers names that begin with it,
    // such as libGLX, and version suffixes do not matter.
    for (const std::string& line : needed)
        for (const char* library : {"libSDL2", "libepoxy", "libGL", "libEGL", "libopenal", "libfontconfig"})
            EXPECT_EQ(line.find(library), std::string::npos) << line;
}

}  // namespace
