// The mini-game template's program runs on the same run driver as the game:
// headless, with its own scene, a replay and a trace.
#include <fstream>

#include "app/VornikBot.h"

using namespace VornikTest;

namespace {

TEST(MiniGameSmokeTest, TheTemplateProgramRunsHeadlessWithAReplayAndATrace) {
    const std::string dir = TempDir("minigame");
    std::ofstream(dir + "/replay.jsonl") << R"({"at": 0.5, "press": "down"})" << "\n"
                                         << R"({"at": 1.0, "quit": true})" << "\n";
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(MINIGAME_BIN) + " --headless --replay " + dir +
                            "/replay.jsonl --trace " + dir + "/trace.jsonl --save-dir " + dir + "/saves > " + dir +
                            "/output.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream f(dir + "/output.txt");
    const std::string output((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << output;
    EXPECT_NE(output.find("60 frames in"), std::string::npos) << "quit at one second of 1/60 s frames\n" << output;
    // Its start-up writes its missing save defaults through the traced save data.
    int saves = 0;
    for (const Json& line : ReadTrace(dir + "/trace.jsonl")) saves += line["event"] == "save";
    EXPECT_GE(saves, 1);
}

}  // namespace
