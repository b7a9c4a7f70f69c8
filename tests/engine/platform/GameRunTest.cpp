/*
 * Drives whole headless game runs and judges them by what they leave behind: frame counts, trace
 * lines, lockstep answers and error texts. The Run helper resets the world, parses, sets up,
 * builds the scene, runs and shuts down, in that order, and a Recorder in the scene writes what
 * each frame saw into the trace. For lockstep, LineSource plays the controller's input and
 * AnswerSink its output, both noting how far the run had come when they were called. The click
 * tests add a panel whose button is addressed by type and field name. Clock, random generator,
 * trace and save directory are shared by the process, so one run's state could reach the next.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/input/ReplayClick.h"
#include "engine/platform/EngineSetup.h"
#include "engine/platform/GameRun.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/save/SaveStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiFixture.h"

using namespace Engine;

namespace {

// A panel as scripts see one: a button field and a field left empty.
class TestPanel : public Behaviour {
    ENGINE_COMPONENT(TestPanel, Behaviour)
public:
    // The strings are the names a click target is written with, so "TestPanel._okButton" resolves
    // through this list and not through the C++ member name.
    static void DeclareFields(FieldList<TestPanel>& f) {
        f.Add("_okButton", &TestPanel::_okButton).Add("_emptyField", &TestPanel::_emptyField);
    }
    Ref<UI::Button> _okButton;
    // Declared but not set, which lets a test tell an empty field from an unknown one.
    Ref<RectTransform> _emptyField;
};

// Writes what the run sees each frame into the trace: presses, releases and a
// random draw, so that a trace shows when input arrived and what was drawn.
class Recorder : public Behaviour {
protected:
    void Update() override {
        // Drawn whether or not there is input, so the sequence depends on the seed and the number
        // of frames alone.
        nlohmann::json members = {{"draw", Random::Range(0, 1000000)}};
        // Added only when true, so readers ask whether the member is there and not for its value.
        if (Input::GetMouseButtonDown(0)) members["down"] = true;
        if (Input::GetMouseButtonUp(0)) members["up"] = true;
        Trace::Emit("tick", members);
    }
};

std::string TempPath(const std::string& name) {
    // The process id keeps test processes that run at the same time from writing to one another's
    // files.
    return ::testing::TempDir() + "/gamerun-" + std::to_string(getpid()) + "-" + name;
}

std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    // A line that is not valid JSON throws here and so fails the test that reads it. A file that
    // cannot be opened gives an empty list.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens the file anew, so it sees what has reached the file and not what a writer still holds in
// its buffer. AnswerSink relies on this.
int CountLines(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// Hands out its text a line at a time and notes the frame in which each line
// was asked for: it shows how far the run had gone before it read a command.
class LineSource : public std::streambuf {
public:
    explicit LineSource(std::vector<std::string> lines) : _lines(std::move(lines)) {}
    std::vector<std::int64_t> askedAtFrame;

protected:
    // The stream calls this when it has no characters left, which is the moment the run asks for
    // another command. The end of the input is not noted, so askedAtFrame has one entry for each
    // line handed out.
    int_type underflow() override {
        if (_next >= _lines.size()) return traits_type::eof();
        askedAtFrame.push_back(Time::frameCount());
        // The newline lets getline finish without asking again; without it the next line would be
        // fetched too early. The text is kept in a member because setg stores pointers into it
        // that are used after this call returns.
        _current = _lines[_next++] + "\n";
        setg(_current.data(), _current.data(), _current.data() + _current.size());
        return traits_type::to_int_type(_current[0]);
    }

private:
    std::vector<std::string> _lines;
    std::size_t _next = 0;
    std::string _current;
};

// Collects the answers and, at each flush, how many trace lines were on disk.
class AnswerSink : public std::stringbuf {
public:
    explicit AnswerSink(std::string tracePath) : _tracePath(std::move(tracePath)) {}
    std::vector<int> traceLinesAtFlush;

protected:
    // Runs when the output stream is flushed, so the count is taken at the moment an answer is
    // sent. Returning 0 reports success; -1 would put the stream into a failed state.
    int sync() override {
        traceLinesAtFlush.push_back(CountLines(_tracePath));
        return 0;
    }

private:
    std::string _tracePath;
};

class GameRunTest : public UiTest::UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        EngineSetup::RegisterAll();
        // Registered by hand, since click targets look the type up by its name.
        TypeRegistry::Register<TestPanel>();
    }
    void TearDown() override {
        // A run with --save-dir changes this setting for the whole process, so it is undone before
        // the next test.
        SaveStore::SetDirectoryOverride({});
        UiWorld::TearDown();
    }

    static void ParseInto(GameRun& run, std::vector<std::string> args) {
        // Parsing skips the first entry as the program name, as in main.
        args.insert(args.begin(), "test");
        std::vector<const char*> argv;
        // The pointers are collected after the insert, which may move the strings, and stay valid
        // because args lives until the call ends.
        for (const auto& a : args) argv.push_back(a.c_str());
        run.Parse(static_cast<int>(argv.size()), argv.data());
    }

    // A whole headless run with `scene` built after Setup; returns the frames run.
    static long Run(std::vector<std::string> args, const std::function<void()>& scene = {},
                    GameRun* existing = nullptr) {
        World::Reset();
        GameRun local("test");
        // A test passes its own run when it has to give it streams or a handler before parsing, or
        // to look at it afterwards.
        GameRun& run = existing ? *existing : local;
        ParseInto(run, std::move(args));
        run.Setup();
        // Built after Setup, so the seed is set and the trace is open, and before the first frame.
        if (scene) scene();
        long frames = run.Run();
        // Closes the trace, so a test can read the whole file once this returns. An error thrown
        // earlier skips this line, and a caller that owns the run then shuts it down itself.
        run.Shutdown();
        return frames;
    }

    // A lockstep script of `first`, `line` and a run of a second must be
    // refused at `line` with an error that says `message`.
    static void ExpectLockstepLineRefused(const char* first, const std::string& line, const std::string& message) {
        // The closing run of a second gives a wrongly accepted line time to act. The input then
        // ends, Run returns normally and the failure below is recorded.
        LineSource source({first, line, R"({"run": 1})"});
        std::istream in(&source);
        std::stringbuf answers;
        std::ostream out(&answers);
        GameRun run("test");
        run.SetLockstepStreams(in, out);
        try {
            Run({"--headless", "--replay", "-"}, {}, &run);
            ADD_FAILURE() << "accepted " << line;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        // The expected error left Run before its own Shutdown, so the run is closed here, ahead of
        // the next case.
        run.Shutdown();
    }
};

TEST_F(GameRunTest, BadFlagsAreErrorsNamingTheFlag) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Text that is no number and a number out of range get different messages: "abc" needs a
    // number, while 0 is one and gets the allowed range. "--at" shows a check between flags, which
    // is made during parsing too.
    const std::vector<Case> cases = {
        {{"--fast"}, "unknown flag '--fast'"},
        {{"--replay"}, "flag '--replay' needs a value"},
        {{"--dt", "abc"}, "flag '--dt' needs a number"},
        {{"--dt", "0"}, "flag '--dt' needs seconds from 0.001 to 1, got '0'"},
        {{"--seed", "-3"}, "flag '--seed' needs a whole number"},
        {{"--seed", "1.5"}, "flag '--seed' needs a whole number"},
        {{"--lang", "fr"}, "flag '--lang' needs ja or en"},
        {{"--frames", "ten"}, "flag '--frames' needs a number"},
        {{"--at", "2"}, "flag '--at' needs '--screenshot'"},
        {{"--window", "big"}, "--window"},
        {{"headless"}, "unexpected argument 'headless'"},
    };
    for (const Case& c : cases) {
        GameRun run("test");
        try {
            // Parsing alone has to throw. Nothing has been set up by then, so there is nothing to
            // shut down.
            ParseInto(run, c.args);
            ADD_FAILURE() << "accepted " << c.args[0];
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(GameRunTest, MainReportsABadFlagWithUsageAndExitCodeTwo) {
    GameRun run("test");
    const char* argv[] = {"test", "--nope"};
    testing::internal::CaptureStderr();
    // Main turns the error into text on stderr and an exit code instead of letting it out. Code 2
    // stands for a bad command line; a run that fails later gives 1, as the trace test below
    // checks.
    int code = GameRun::Main(2, argv, run, {});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("unknown flag '--nope'"), std::string::npos) << err;
    EXPECT_NE(err.find("--replay"), std::string::npos) << "usage lists the run flags: " << err;
}

TEST_F(GameRunTest, RunFlagsAreAppliedAtSetup) {
    std::string dir = TempPath("saves");
    GameRun run("test");
    std::string language;
    // Set before Run, because the language is handed over while the run is being parsed or set up.
    run.SetLanguageHandler([&](const std::string& code) { language = code; });
    std::vector<int> draws;
    long frames = Run({"--headless", "--frames", "5", "--dt", "0.05", "--seed", "42", "--save-dir", dir, "--lang", "en"},
                      [&] { draws.push_back(Random::Range(0, 1000000)); }, &run);
    EXPECT_EQ(frames, 5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.25, 1e-6) << "five frames of the fixed step";
    EXPECT_EQ(SaveStore::DefaultDirectory(), std::filesystem::path(dir));
    EXPECT_EQ(language, "en");
    // Seeding again with 42 repeats the sequence from its start, so the scene's draw matches only
    // if nothing else drew between the seeding and the scene.
    Random::InitState(42);
    EXPECT_EQ(draws.at(0), Random::Range(0, 1000000)) << "the scene is built after the seed is set";
}

TEST_F(GameRunTest, AMalformedReplayFileStopsTheRunBeforeItStartsNamingTheLine) {
    std::string path = TempPath("bad.jsonl");
    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before Setup opens the file.
    std::ofstream(path) << "{\"at\": 0.1, \"press\": \"down\"}\n{\"at\": oops}\n";
    GameRun run("test");
    ParseInto(run, {"--headless", "--replay", path});
    try {
        // The whole file is read here: the fault on the second line is reported although the first
        // is good and no frame has run.
        run.Setup();
        ADD_FAILURE() << "a malformed replay was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(path + " line 2: not a JSON object"), std::string::npos) << e.what();
    }
}

TEST_F(GameRunTest, LockstepRunsNoFrameAheadOfTheCommandsAndAnswersAfterTheTrace) {
    std::string tracePath = TempPath("lockstep-trace.jsonl");
    // The commands mix the three ways time can pass: a run for a length, a command without a time,
    // and one with an absolute time.
    LineSource source({
        R"({"run": 0.5})",
        R"({"press": "down"})",
        R"({"run": 0.25})",
        R"({"at": 1.0, "press": "up"})",
        R"({"quit": true})",
    });
    std::istream in(&source);
    AnswerSink sink(tracePath);
    std::ostream out(&sink);
    GameRun run("test");
    run.SetLockstepStreams(in, out);
    long frames = Run({"--headless", "--replay", "-", "--trace", tracePath},
                      [] { GameObject::Create("recorder")->AddComponent<Recorder>(); }, &run);

    // Thirty frames for the half second, fifteen for the quarter and fifteen more up to 1.0 s. The
    // quit has no time of its own; it is read when frame 60 is next and ends the run in that
    // frame.
    EXPECT_EQ(frames, 60);
    // Line 1 before any frame; line 2 once the half second had run; line 4
    // after the quarter; line 5 only when the frame at 1.0 s was next.
    ASSERT_EQ(source.askedAtFrame.size(), 5u);
    EXPECT_EQ(source.askedAtFrame[0], 0);
    EXPECT_EQ(source.askedAtFrame[1], 30);
    // Again 30, because a press without a time takes up no frames and the next line is asked for
    // straight away.
    EXPECT_EQ(source.askedAtFrame[2], 30);
    EXPECT_EQ(source.askedAtFrame[3], 45);
    // The release at 1.0 s holds back the reading until 59 frames have run, so the quit after it
    // is not seen early.
    EXPECT_EQ(source.askedAtFrame[4], 59);

    std::istringstream answers(sink.str());
    std::vector<nlohmann::json> ready;
    for (std::string line; std::getline(answers, line);) ready.push_back(nlohmann::json::parse(line));
    // The two runs are answered; the press, the timed release and the quit are not.
    ASSERT_EQ(ready.size(), 2u) << sink.str();
    EXPECT_EQ(ready[0]["ready"], true);
    EXPECT_NEAR(ready[0]["t"].get<double>(), 0.5, 1e-6);
    EXPECT_NEAR(ready[1]["t"].get<double>(), 0.75, 1e-6);
    // Every frame traced one line, and each answer came after its frames' lines.
    ASSERT_EQ(sink.traceLinesAtFlush.size(), 2u);
    // The sink counts lines in the file itself, so the trace has to be flushed before the answer
    // goes out. A controller can then read the trace as soon as it sees "ready".
    EXPECT_EQ(sink.traceLinesAtFlush[0], 30);
    EXPECT_EQ(sink.traceLinesAtFlush[1], 45);

    std::vector<std::int64_t> downs, ups;
    for (const auto& line : ReadLines(tracePath)) {
        if (line.contains("down")) downs.push_back(line["frame"]);
        if (line.contains("up")) ups.push_back(line["frame"]);
    }
    // The press was read with 30 frames done, so it shows in frame 31.
    EXPECT_EQ(downs, std::vector<std::int64_t>{31}) << "a command without a time acts in the next frame";
    EXPECT_EQ(ups, std::vector<std::int64_t>{60}) << "a timed command acts in the frame that reaches its time";
}

TEST_F(GameRunTest, LockstepEndsAtTheEndOfItsInputAndAnswersAZeroRunAtOnce) {
    // The zero run is answered at time 0.0, before any frame. The second takes six frames of 1/60
    // s, and the end of the input then ends the run without a quit.
    LineSource source({R"({"run": 0})", R"({"run": 0.1})"});
    std::istream in(&source);
    std::stringbuf answers;
    std::ostream out(&answers);
    GameRun run("test");
    run.SetLockstepStreams(in, out);
    long frames = Run({"--headless", "--replay", "-"}, {}, &run);
    EXPECT_EQ(frames, 6);
    // The whole text is compared, member order and line ends included. The last time is printed
    // from the clock and not written as 0.1, since six added frame times need not give those
    // digits.
    EXPECT_EQ(answers.str(), "{\"ready\":true,\"t\":0.0}\n{\"ready\":true,\"t\":" +
                                 nlohmann::json(Time::realtimeSinceStartup()).dump() + "}\n");
}

TEST_F(GameRunTest, ALockstepQuitEndsTheRunWithoutWaitingForMoreInput) {
    // The last line is bait: had the run read on after the quit, askedAtFrame would hold a third
    // entry.
    LineSource source({R"({"run": 0.05})", R"({"quit": true})", R"({"run": 1})"});
    std::istream in(&source);
    std::stringbuf answers;
    std::ostream out(&answers);
    GameRun run("test");
    run.SetLockstepStreams(in, out);
    EXPECT_EQ(Run({"--headless", "--replay", "-"}, {}, &run), 4) << "three frames, then the one that quits";
    EXPECT_EQ(source.askedAtFrame.size(), 2u) << "a controller need not send anything after its quit";
}

TEST_F(GameRunTest, MalformedLockstepLinesNameTheirLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{oops", "stdin line 2: not a JSON object"},
        {R"({"run": -1})", "stdin line 2: \"run\" needs a number of seconds"},
        {R"({"at": 0.01, "press": "down"})", "stdin line 2: \"at\" goes back in time"},
        {R"({"wave": true})", "stdin line 2: unknown command"},
        {R"({"press": "sideways"})", "stdin line 2: \"press\" must be"},
        {R"({"at": "soon", "press": "down"})", "stdin line 2: needs a number \"at\""},
    };
    for (const auto& [line, message] : cases) ExpectLockstepLineRefused(R"({"at": 0.05, "press": "up"})", line, message);
}

TEST_F(GameRunTest, NumericFlagsOutOfTheirRangeAreErrorsNamingFlagAndRange) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string frames = "flag '--frames' needs a whole number of frames from 0 to 2147483647";
    // These cases pass "--screenshot" as well, because "--at" without it is refused for that
    // reason and the range would not be reached.
    const std::string at = "flag '--at' needs seconds from 0 to 86400";
    const std::string dt = "flag '--dt' needs seconds from 0.001 to 1";
    // NaN fails ordinary comparisons, and 1e300 or 3e9 does not fit an int, where a conversion is
    // undefined. The range has to be checked on the floating value before it is converted. 2.5 is
    // in range but not whole.
    const std::vector<Case> cases = {
        {{"--frames", "inf"}, frames},   {{"--frames", "1e300"}, frames}, {{"--frames", "-1"}, frames},
        {{"--frames", "nan"}, frames},   {{"--frames", "2.5"}, frames},   {{"--frames", "3e9"}, frames},
        {{"--screenshot", "x.png", "--at", "nan"}, at},                   {{"--screenshot", "x.png", "--at", "inf"}, at},
        {{"--screenshot", "x.png", "--at", "1e300"}, at},                 {{"--screenshot", "x.png", "--at", "-1"}, at},
        {{"--dt", "1e-9"}, dt},          {{"--dt", "nan"}, dt},           {{"--dt", "inf"}, dt},
        {{"--dt", "2"}, dt},
    };
    for (const Case& c : cases) {
        GameRun run("test");
        try {
            ParseInto(run, c.args);
            ADD_FAILURE() << "accepted " << c.args.back();
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The value is quoted as it was typed, so "1e-9" comes back in that form and not as a
            // reformatted number.
            EXPECT_NE(std::string(e.what()).find("got '" + c.args.back() + "'"), std::string::npos) << e.what();
        }
    }
    // The ends of both ranges belong to them: the largest frame count and the shortest step are
    // accepted. The run is parsed and not started, so the huge count costs nothing.
    GameRun run("test");
    ParseInto(run, {"--frames", "2147483647", "--dt", "0.001"});
    EXPECT_FLOAT_EQ(run.dt(), 0.001f);
}

TEST_F(GameRunTest, AReplayThatIsADirectoryOrADeviceIsRefusedAtOnce) {
    const std::string directory = TempPath("replay-dir");
    std::filesystem::create_directories(directory);
    // /dev/zero has no end and no line breaks, so an attempt to read its first line would not
    // return. The kind of file has to be checked before reading.
    for (const std::string& path : {directory, std::string("/dev/zero")}) {
        GameRun run("test");
        ParseInto(run, {"--headless", "--replay", path});
        try {
            run.Setup();
            ADD_FAILURE() << "read " << path;
        } catch (const std::invalid_argument& e) {
            // The match stops at "is", leaving the message free to say what each path turned out
            // to be.
            EXPECT_NE(std::string(e.what()).find("replay file '" + path + "' is"), std::string::npos) << e.what();
        }
        // Setup was left by an exception, so the run is closed by hand before the next path is
        // tried.
        run.Shutdown();
    }
    std::filesystem::remove_all(directory);
}

TEST_F(GameRunTest, ATraceThatCannotBeWrittenFailsTheRunWithAMessage) {
    GameRun run("test");
    // /dev/full can be opened, but writing to it fails as on a full disk. The error therefore
    // appears while the trace is written or flushed, not when it is opened, and the thirty
    // recorded frames supply the lines.
    const char* argv[] = {"test", "--headless", "--frames", "30", "--trace", "/dev/full"};
    testing::internal::CaptureStderr();
    int code = GameRun::Main(6, argv, run, [] {
        GameObject::Create("Recorder")->AddComponent<Recorder>();
    });
    std::string err = testing::internal::GetCapturedStderr();
    // A failed run gives 1, apart from the 2 of a bad command line.
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("flag '--trace': /dev/full could not be written"), std::string::npos) << err;
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    // The trace is shared by the process, so it has to be closed after a failure too, or the next
    // run would go on writing to it.
    EXPECT_FALSE(Trace::enabled());

    // The failure belongs to that run: the next one, without a trace, runs.
    GameRun next("test");
    const char* again[] = {"test", "--headless", "--frames", "3"};
    EXPECT_EQ(GameRun::Main(4, again, next, {}), 0);
}

TEST_F(GameRunTest, LockstepLinesHoldOneCommandAndAQuitMustBeTrue) {
    // False and null are refused alike, so a quit cannot be sent by accident. Unknown members are
    // errors, which shows up a misspelt or misplaced one instead of dropping it silently.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"quit": false})", "stdin line 2: \"quit\" must be true"},
        {R"({"quit": null})", "stdin line 2: \"quit\" must be true"},
        {R"({"press": "down", "quit": true})", "stdin line 2: one command a line"},
        {R"({"at": 0.2, "press": "down", "colour": "red"})", "stdin line 2: \"press\" takes no member \"colour\""},
        {R"({"key": "LeftShift", "held": true, "for": 2})", "stdin line 2: \"key\" takes no member \"for\""},
        {R"({"click": "TestPanel._okButton", "twice": true})", "stdin line 2: \"click\" takes no member \"twice\""},
        // A value of the wrong kind is named as such, not as an unknown command.
        {R"({"click": ["TestPanel._okButton"]})", "stdin line 2: \"click\" needs a string"},
        {R"({"at": 0.2, "screenshot": 5})", "stdin line 2: \"screenshot\" needs a string"},
    };
    // The first line runs 0.05 s, so the cases with a time of 0.2 are still ahead of the clock and
    // fail for their contents, not for their time.
    for (const auto& [line, message] : cases) ExpectLockstepLineRefused(R"({"run": 0.05})", line, message);
}

TEST_F(GameRunTest, ALockstepCommandWhoseTimeHasPassedActsBeforeTheNextFrame) {
    // Documented rule: times only go forward, so a late "at" is as a line without one.
    std::string tracePath = TempPath("late-trace.jsonl");
    // The clock stands at 0.5 s when the press for 0.1 is read. The last run adds three frames,
    // and the press has to show in the first of them.
    LineSource source({R"({"run": 0.5})", R"({"at": 0.1, "press": "down"})", R"({"run": 0.05})"});
    std::istream in(&source);
    std::stringbuf answers;
    std::ostream out(&answers);
    GameRun run("test");
    run.SetLockstepStreams(in, out);
    Run({"--headless", "--replay", "-", "--trace", tracePath},
        [] { GameObject::Create("Recorder")->AddComponent<Recorder>(); }, &run);
    std::int64_t firstFrame = -1, downFrame = -1;
    for (const auto& line : ReadLines(tracePath)) {
        // Other events may share the trace, so just the Recorder's ticks are counted.
        if (line.value("event", "") != "tick") continue;
        if (firstFrame < 0) firstFrame = line["frame"].get<std::int64_t>();
        if (line.contains("down")) downFrame = line["frame"].get<std::int64_t>();
    }
    // The distance from the first tick is measured, so the check does not depend on the number
    // that frames start from.
    EXPECT_EQ(downFrame - firstFrame, 30) << "the first frame after the thirty of the first run";
    std::filesystem::remove(tracePath);
}

class GameRunClickTest : public GameRunTest {
protected:
    // A canvas with the panel and its button centred on the screen's lower half.
    void BuildPanel() {
        auto* canvas = MakeCanvas("Canvas", true);
        MakeEventSystem();
        UI::Image* image = MakeImage("Ok", canvas->transform(), Vector2(0, -400), Vector2(300, 150));
        button = image->gameObject()->AddComponent<UI::Button>();
        // Counts into the fixture, so the total outlives the button and can be read after the run
        // has ended.
        button->onClick().AddListener([this] { ++clicks; });
        panel = GameObject::Create("Panel", {.rectTransform = true})->AddComponent<TestPanel>();
        panel->transform()->SetParent(canvas->transform(), false);
        // This links the name in the click target to the button. The replay finds the panel by its
        // type, then the button through this field.
        panel->_okButton = button;
    }
    // Both pointers belong to the scene built last. Run resets the world, so BuildPanel sets them
    // anew for each run.
    UI::Button* button = nullptr;
    TestPanel* panel = nullptr;
    int clicks = 0;
};

TEST_F(GameRunClickTest, AClickGoesThroughThePointerPathAtTheButton) {
    std::string path = TempPath("click.jsonl");
    // The quit comes six frames after the click, which leaves room for the press and the release
    // to get through.
    std::ofstream(path) << R"({"at": 0.1, "click": "TestPanel._okButton"})" << "\n"
                        << R"({"at": 0.2, "quit": true})" << "\n";
    Run({"--headless", "--replay", path}, [&] { BuildPanel(); });
    EXPECT_EQ(clicks, 1);

    // What would stop a finger stops the click.
    clicks = 0;
    Run({"--headless", "--replay", path}, [&] {
        BuildPanel();
        // Done inside the scene function, since the button exists only from BuildPanel on. The
        // same replay as before is used, so the button's state is the one difference between the
        // runs.
        button->SetInteractable(false);
    });
    EXPECT_EQ(clicks, 0);
}

TEST_F(GameRunClickTest, ClickTargetsThatCannotBeResolvedSayWhatIsMissing) {
    BuildPanel();
    Frame();
    Vector2 point = ReplayClick::ScreenPointOf("TestPanel._okButton");
    // The replay must aim at the point the event system itself gives for the button. The cast is
    // needed because transform() is not typed as a RectTransform.
    EXPECT_EQ(point, UI::EventSystem::ScreenPointOf(dynamic_cast<RectTransform*>(button->transform())));
    // The cases follow the target through its resolution: the form of the text, the component
    // type, the declared field, and last what the field refers to.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"TestPanel", "is not of the form Type._field"},
        {"TestPanel.", "is not of the form Type._field"},
        {"Nowhere._okButton", "no component type Nowhere"},
        {"TestPanel._cancelButton", "TestPanel declares no field _cancelButton"},
        {"TestPanel._emptyField", "the field refers to no interface element"},
    };
    for (const auto& [target, message] : cases) {
        try {
            ReplayClick::ScreenPointOf(target);
            ADD_FAILURE() << "resolved " << target;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // The target that resolved above is refused once its panel is inactive, so a click cannot
    // reach what the player does not see.
    panel->gameObject()->SetActive(false);
    EXPECT_THROW(ReplayClick::ScreenPointOf("TestPanel._okButton"), std::invalid_argument) << "a hidden panel";
}

TEST_F(GameRunClickTest, AClickOnAPanelThatIsNotThereNamesTheLine) {
    std::string path = TempPath("click-missing.jsonl");
    // The replay is well formed and passes Setup. Its target can be looked up only after the scene
    // is built, so the command has to carry its line number into the run for the message.
    std::ofstream(path) << R"({"at": 0.1, "press": "down"})" << "\n"
                        << R"({"at": 0.2, "click": "TestPanel._okButton"})" << "\n";
    try {
        Run({"--headless", "--replay", path});
        ADD_FAILURE() << "clicked a panel that is not there";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(path + " line 2: click target 'TestPanel._okButton': no TestPanel is on screen"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(GameRunTest, TraceLinesCarryTimeFrameAndEventFirstAndLogWarningsAndErrors) {
    std::string path = TempPath("trace.jsonl");
    std::string replay = TempPath("trace-replay.jsonl");
    // Quitting at 0.05 s gives three frames, so the trace should hold three ticks after the two
    // log lines, five in all. The Info line is not traced.
    std::ofstream(replay) << R"({"at": 0.05, "quit": true})" << "\n";
    Run({"--headless", "--replay", replay, "--trace", path}, [] {
        GameObject::Create("logger")->AddComponent<Recorder>();
        Log::Info("not traced");
        Log::Warning("low on tiles");
        Log::Error("tukurenai");
    });
    EXPECT_FALSE(Trace::enabled()) << "the run closes its trace";
    std::vector<nlohmann::json> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 5u) << ReadText(path);
    EXPECT_EQ(lines[0]["event"], "log");
    EXPECT_EQ(lines[0]["level"], "warning");
    EXPECT_EQ(lines[0]["text"], "low on tiles");
    EXPECT_EQ(lines[1]["level"], "error");
    EXPECT_EQ(lines[1]["text"], "tukurenai");
    EXPECT_EQ(lines[0]["frame"], 0) << "logged before the first frame";
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(lines[i]["event"], "tick");
        EXPECT_EQ(lines[i]["frame"], i - 1);
        EXPECT_NEAR(lines[i]["t"].get<double>(), (i - 1) / 60.0, 1e-6);
    }
    // Read again as plain text, because a parsed JSON object does not keep the order its members
    // were written in.
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(first.rfind("{\"t\":", 0), 0u) << first;
    EXPECT_NE(first.find("\"frame\":0,\"event\":\"log\""), std::string::npos) << first;
}

TEST_F(GameRunTest, TwoRunsOfOneReplayAndSeedWriteTheSameTrace) {
    std::string replay = TempPath("det-replay.jsonl");
    // The release and the key share the time 0.5, so the replay also covers two commands that fall
    // due together.
    std::ofstream(replay) << R"({"at": 0.2, "press": "down"})" << "\n"
                          << R"({"at": 0.5, "press": "up"})" << "\n"
                          << R"({"at": 0.5, "key": "LeftShift", "held": true})" << "\n"
                          << R"({"at": 1.0, "quit": true})" << "\n";
    // Plays the same replay with the given seed into a trace of its own and returns the raw text,
    // so the comparison covers each byte, number formatting included.
    auto trace = [&](const std::string& seed, const std::string& name) {
        std::string path = TempPath(name);
        Run({"--headless", "--seed", seed, "--replay", replay, "--trace", path},
            [] { GameObject::Create("recorder")->AddComponent<Recorder>(); });
        return ReadText(path);
    };
    std::string first = trace("7", "det-a.jsonl");
    EXPECT_EQ(first, trace("7", "det-b.jsonl"));
    // Without this, a generator that ignored the seed would pass the check above.
    EXPECT_NE(first, trace("8", "det-c.jsonl")) << "the seed reaches the shared generator";
    // Shows that the replayed press reached the frames, so the equal traces are not merely runs
    // without input.
    EXPECT_NE(first.find("\"down\":true"), std::string::npos);
}

}  // namespace
