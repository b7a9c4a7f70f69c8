// The program driven by a replay file: the same replay and seed give the
// same trace, and bad flags or commands stop it with a clear message.
#include <fstream>

#include "app/VornikBot.h"

using namespace VornikTest;

namespace {

// The title, the timed game, three chops of different lengths, then quit.
const char* const kReplay =
    R"({"at": 1.5, "click": "TitlePanel._startButton"})"
    "\n"
    R"({"at": 2.2, "click": "TitlePanel._normalButton"})"
    "\n"
    R"({"at": 9.0, "press": "down"})"
    "\n"
    R"({"at": 9.85, "press": "up"})"
    "\n"
    R"({"at": 11.0, "press": "down"})"
    "\n"
    R"({"at": 11.5, "press": "up"})"
    "\n"
    R"({"at": 12.5, "press": "down"})"
    "\n"
    R"({"at": 13.45, "press": "up"})"
    "\n"
    R"({"at": 14.0, "quit": true})"
    "\n";

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(VornikReplayTest, TwoRunsOfOneReplayWithOneSeedWriteTheSameTrace) {
    const std::string dir = TempDir("determinism");
    const std::string replay = dir + "/replay.jsonl";
    std::ofstream(replay) << kReplay;
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        const std::string saves = dir + "/saves" + std::to_string(i);
        const std::string trace = dir + "/trace" + std::to_string(i) + ".jsonl";
        ProgramResult run = RunProgram("--headless --seed 11 --replay " + replay + " --trace " + trace + " --save-dir " + saves, dir);
        ASSERT_EQ(run.code, 0) << run.output;
        traces[i] = ReadText(trace);
    }
    EXPECT_EQ(traces[0], traces[1]);
    // The run did play: the chops are in the trace, with the master's answers.
    std::vector<Json> lines = ReadTrace(dir + "/trace0.jsonl");
    int chops = 0, messages = 0;
    for (const Json& line : lines) {
        chops += line["event"] == "chop";
        messages += line["event"] == "roushi";
    }
    EXPECT_EQ(chops, 3) << traces[0].substr(0, 3000);
    EXPECT_GE(messages, 4);
}

TEST(VornikReplayTest, BadFlagsAndCommandsAreClearErrors) {
    const std::string dir = TempDir("errors");
    struct Case {
        std::string args;
        std::string replay;  // written to the replay file when not empty
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"--headless --fast", "", 2, "unknown flag '--fast'"},
        {"--headless --lang fr", "", 2, "flag '--lang' needs ja or en"},
        {"--headless --dt", "", 2, "flag '--dt' needs a value"},
        {"--headless", "{\"at\": 0.1, \"press\": \"down\"}\n{oops\n", 1, "line 2: not a JSON object"},
        {"--headless", "{\"at\": 0.5, \"click\": \"ResultPanel._endButton\"}\n", 1,
         "line 1: click target 'ResultPanel._endButton': no ResultPanel is on screen"},
        {"--headless", "{\"at\": 0.5, \"click\": \"TitlePanel._nonsense\"}\n", 1,
         "line 1: click target 'TitlePanel._nonsense': TitlePanel declares no field _nonsense"},
        // Numbers beyond a flag's range, files that never end, output that cannot be written.
        {"--headless --frames inf", "", 2, "flag '--frames' needs a whole number of frames from 0 to 2147483647, got 'inf'"},
        {"--headless --dt 1e-9", "", 2, "flag '--dt' needs seconds from 0.001 to 1, got '1e-9'"},
        {"--headless --screenshot " + dir + "/x.png --at nan", "", 2, "flag '--at' needs seconds from 0 to 86400"},
        {"--headless --frames 10 --screenshot " + dir + "/late.png --at 5", "", 1,
         "flag '--screenshot': " + dir + "/late.png was not taken"},
        {"--headless --frames 10 --trace /dev/full", "", 1, "flag '--trace': /dev/full could not be written"},
        {"--headless --replay /dev/zero", "", 1, "replay file '/dev/zero' is not a regular file"},
        {"--headless --replay " + dir, "", 1, "replay file '" + dir + "' is a directory"},
        {"--headless", "{\"at\": 0.1, \"quit\": false}\n", 1, "line 1: \"quit\" must be true"},
        {"--headless", "{\"at\": 0.1, \"press\": \"down\", \"quit\": true}\n", 1, "line 1: one command a line"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " " + c.replay);
        // The flags under test come last: a value-taking flag at the end has nothing to take.
        std::string args = "--save-dir " + dir + "/saves";
        if (!c.replay.empty()) {
            std::string path = dir + "/replay" + std::to_string(++n) + ".jsonl";
            std::ofstream(path) << c.replay;
            args += " --replay " + path;
        }
        args += " " + c.args;
        ProgramResult run = RunProgram(args, dir);
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
