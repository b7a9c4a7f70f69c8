// The minigame program booted headless: its trace and its first picture.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What one run leaves behind: the exit code, standard output and standard error mixed in one text,
// and the trace with one JSON object per line. The code stays -1 until the run has ended.
struct RunResult {
    int exitCode = -1;
    std::string output;
    std::vector<nlohmann::json> trace;
};

// Runs the program through the shell and waits for it, then reads its two files back and deletes
// them. The save folder is left alone, so a second call with the same one sees what the first
// saved.
RunResult RunMiniGame(const std::string& args, const fs::path& saveDir) {
    // The process id keeps test processes running side by side apart, and the counter separates
    // runs within one process: 4711-1, then 4711-2.
    static int runs = 0;
    std::string tag = std::to_string(getpid()) + "-" + std::to_string(++runs);
    fs::path out = fs::path(::testing::TempDir()) / ("minigame-out-" + tag + ".txt");
    fs::path trace = fs::path(::testing::TempDir()) / ("minigame-trace-" + tag + ".jsonl");
    // Leak scanning at exit is skipped as for the other programs: the software
    // GL driver's threads can upset it while they wind down.
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(MINIGAME_BIN) + " --headless --save-dir " +
                      saveDir.string() + " --trace " + trace.string() + " " + args + " > " + out.string() + " 2>&1";
    RunResult r;
    int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code. On Linux an exit with 2 comes back as
    // 512, and the macro extracts the 2.
    r.exitCode = WEXITSTATUS(rc);
    std::ifstream o(out);
    r.output.assign(std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>());
    std::ifstream t(trace);
    // A line that is not valid JSON throws and fails the test. A trace file that was never created
    // gives an empty list.
    for (std::string line; std::getline(t, line);) r.trace.push_back(nlohmann::json::parse(line));
    fs::remove(out);
    fs::remove(trace);
    return r;
}

class MiniGameProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        saveDir = fs::path(::testing::TempDir()) / ("minigame-save-" + std::to_string(getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can be reused, so leftovers under the same name are cleared; the first run
        // must find no saved keys.
        fs::remove_all(saveDir);
        fs::create_directories(saveDir);
    }
    void TearDown() override { fs::remove_all(saveDir); }
    fs::path saveDir;
};

TEST_F(MiniGameProgramTest, TheFirstRunWritesTheVolumeDefaultsAndStartsOnTheTitle) {
    // A scripted run: a tap on the empty screen, then the end at half a second.
    fs::path replay = saveDir / "replay.jsonl";
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the program reads it.
    std::ofstream(replay) << R"({"at": 0.2, "press": "down"})" << "\n"
                          << R"({"at": 0.25, "press": "up"})" << "\n"
                          << R"({"at": 0.5, "quit": true})" << "\n";
    RunResult r = RunMiniGame("--replay " + replay.string(), saveDir);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Half a second at 60 frames per second is 30 frames.
    EXPECT_NE(r.output.find("30 frames in"), std::string::npos) << "the replay's quit ends the run\n" << r.output;
    std::map<std::string, double> saved;
    std::vector<std::string> states;
    for (const auto& line : r.trace) {
        ASSERT_TRUE(line.contains("t") && line.contains("frame")) << line.dump();
        // The map keeps the last value per key, so the size checked below counts distinct keys,
        // not save events.
        if (line["event"] == "save") saved[line["key"]] = line["value"].get<double>();
        if (line["event"] == "state") states.push_back(line["name"]);
        EXPECT_NE(line["event"], "log") << "a clean boot logs nothing: " << line.dump();
    }
    ASSERT_EQ(saved.size(), 3u) << r.output;
    // The tolerance covers float precision: 0.7 held as a float is about 0.69999999.
    EXPECT_NEAR(saved["BgmVolume"], 0.7, 1e-6);
    EXPECT_NEAR(saved["SeVolume"], 1.0, 1e-6);
    EXPECT_NEAR(saved["VoiceVolume"], 0.8, 1e-6);
    // Comparing the whole list also rules out a second state, so the tap at 0.2 s must not leave
    // the title.
    EXPECT_EQ(states, std::vector<std::string>{"MiniGameMainStateTitle"});

    // A second run finds the keys and writes nothing.
    RunResult again = RunMiniGame("--frames 10", saveDir);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    for (const auto& line : again.trace) EXPECT_NE(line["event"], "save") << line.dump();
}

TEST_F(MiniGameProgramTest, TheFirstPictureIsTheCameraBackgroundWithNoFadeOverIt) {
    fs::path png = saveDir / "shot.png";
    // At 60 frames per second, 0.1 s is frame 6, well inside the 12 frames of the run.
    RunResult r = RunMiniGame("--frames 12 --screenshot " + png.string() + " --at 0.1", saveDir);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int w = 0, h = 0, n = 0;
    // The last argument asks for three channels whatever the file holds, so a pixel takes three
    // bytes below; n receives the file's own channel count.
    unsigned char* pixels = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << r.output;
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 1170);
    // The scene's camera clears to warm paper (237, 230, 214): no white or
    // black fade covers it, here or in the middle.
    for (int at : {0, (h / 2 * w + w / 2)}) {
        // The index counts pixels: 0 is the first pixel, and the middle is 585 * 540 + 270 =
        // 316170, which starts at byte 948510. A difference of 3 per channel is allowed.
        EXPECT_NEAR(pixels[at * 3 + 0], 237, 3);
        EXPECT_NEAR(pixels[at * 3 + 1], 230, 3);
        EXPECT_NEAR(pixels[at * 3 + 2], 214, 3);
    }
    // stb_image allocated the buffer, so it is released with its own function.
    stbi_image_free(pixels);
}

TEST_F(MiniGameProgramTest, AnUnknownFlagIsAClearError) {
    RunResult r = RunMiniGame("--fast", saveDir);
    // Told apart from the 0 of a normal run.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("unknown flag '--fast'"), std::string::npos) << r.output;
}

}  // namespace
