// The game on the simulation-only slice: it links none of the device
// libraries, and a headless run of it writes the same trace, byte for byte,
// as the program players run.
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

#include "app/VornikBot.h"

using namespace VornikTest;

namespace {

// A file that can't be opened reads as an empty string, with no error raised.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a shell command and collects its standard output in chunks until fread returns zero. The
// exit status is dropped, so a command that fails shows up just as short or empty text.
std::string Output(const std::string& command) {
    std::string text;
    // pclose as the deleter closes the stream and waits for the command on either return; a null
    // pipe is never passed to it.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return text;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) text.append(buffer.data(), n);
    return text;
}

// The shared libraries a program names for the loader.
std::vector<std::string> Needed(const std::string& program) {
    std::vector<std::string> libraries;
    std::istringstream lines(Output("readelf -d " + program));
    for (std::string line; std::getline(lines, line);) {
        // readelf also lists other dynamic entries, and just the NEEDED ones name a library. A
        // line ending in "(NEEDED) Shared library: [libGL.so]" yields "libGL.so", the text between
        // the brackets.
        auto open = line.find("(NEEDED)");
        if (open == std::string::npos) continue;
        auto from = line.find('[', open), to = line.find(']', open);
        if (from != std::string::npos && to != std::string::npos) libraries.push_back(line.substr(from + 1, to - from - 1));
    }
    return libraries;
}

// rfind with position 0 can match at the start only, so this is a prefix test: "libGL" covers
// "libGL.so" and "libGLX.so" alike, whatever version suffix follows.
bool NamesDevice(const std::string& library) {
    for (const char* device : {"libSDL2", "libepoxy", "libGL", "libEGL", "libopenal", "libfontconfig"})
        if (library.rfind(device, 0) == 0) return true;
    return false;
}

// The name becomes part of the temporary folder and of the test's own name, so it must be unique
// and made of letters, digits or underscores.
struct Game {
    const char* name;
    const char* replay;
    int frames;
};

// Each starts at the title; the chops' lengths vary so that failures,
// successes and the master's answers all reach the trace.
const Game kGames[] = {
    {"TimeAttack",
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
     R"({"at": 15.0, "press": "down"})"
     "\n"
     R"({"at": 15.3, "press": "up"})"
     "\n",
     60 * 80},
    {"Choiwari",
     R"({"at": 1.5, "click": "TitlePanel._startButton"})"
     "\n"
     R"({"at": 2.2, "click": "TitlePanel._choiwariButton"})"
     "\n"
     R"({"at": 3.5, "click": "TalkPanel._skipButton"})"
     "\n"
     R"({"at": 4.5, "click": "TalkPanel._readFinishButton"})"
     "\n"
     R"({"at": 5.5, "click": "TalkPanel._screenTap"})"
     "\n"
     R"({"at": 12.0, "press": "down"})"
     "\n"
     R"({"at": 12.85, "press": "up"})"
     "\n"
     R"({"at": 15.0, "press": "down"})"
     "\n"
     R"({"at": 15.4, "press": "up"})"
     "\n",
     60 * 25},
};

}  // namespace

TEST(SimulationSliceTest, LinksNoWindowGpuSoundOrFontLibrary) {
    const std::vector<std::string> sim = Needed(VORNIK_SIM_BIN);
    // Without this an empty list would let the loop below pass having checked nothing.
    ASSERT_FALSE(sim.empty()) << "readelf found no NEEDED entries in " << VORNIK_SIM_BIN;
    for (const std::string& library : sim) EXPECT_FALSE(NamesDevice(library)) << library;
    // The check itself sees device libraries where they are linked.
    bool windowed = false;
    for (const std::string& library : Needed(VORNIK_BIN)) windowed |= NamesDevice(library);
    EXPECT_TRUE(windowed);
}

class SimulationSliceTraceTest : public ::testing::TestWithParam<Game> {};

TEST_P(SimulationSliceTraceTest, HeadlessRunWritesTheSameTraceAsThePlayersProgram) {
    const Game& game = GetParam();
    const std::string dir = TempDir(std::string("slice-") + game.name);
    const std::string replay = dir + "/replay.jsonl";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a program reads it.
    std::ofstream(replay) << game.replay;
    std::string traces[2];
    // The order matters below: trace0 comes from the players' program, trace1 from the slice.
    const char* programs[2] = {VORNIK_BIN, VORNIK_SIM_BIN};
    for (int i = 0; i < 2; ++i) {
        const std::string trace = dir + "/trace" + std::to_string(i) + ".jsonl";
        // Seed, frame count and replay are the same for both runs. Each gets its own save folder,
        // so the second doesn't start from what the first stored.
        ProgramResult run = RunProgram("--headless --seed 7 --frames " + std::to_string(game.frames) + " --replay " +
                                           replay + " --trace " + trace + " --save-dir " + dir + "/saves" + std::to_string(i),
                                       dir, programs[i]);
        ASSERT_EQ(run.code, 0) << programs[i] << "\n" << run.output;
        traces[i] = ReadText(trace);
    }
    // Two traces that stop early could still be equal, so the slice's trace must hold at least two
    // chops for the comparison to count.
    int chops = 0;
    for (const Json& line : ReadTrace(dir + "/trace1.jsonl")) chops += line["event"] == "chop";
    EXPECT_GE(chops, 2) << "the replay did not reach play";
    EXPECT_TRUE(traces[0] == traces[1]) << "the traces differ; see " << dir;
}

INSTANTIATE_TEST_SUITE_P(Modes, SimulationSliceTraceTest, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<Game>& game) { return std::string(game.param.name); });

// The exit code alone is weak evidence, since RunProgram also gives -1 for a program ended by a
// signal; the output must mention the flag too.
TEST(SimulationSliceTest, AWindowedRunSaysToRunHeadless) {
    const std::string dir = TempDir("slice-window");
    ProgramResult run = RunProgram("--frames 1 --save-dir " + dir + "/saves", dir, VORNIK_SIM_BIN);
    EXPECT_NE(run.code, 0);
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}
