#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

namespace {

std::string RunSample(const std::string& args) {
    // One file per run and per test process: ctest runs the cases in parallel.
    static int runs = 0;
    std::string out = ::testing::TempDir() + "/sample-out-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".txt";
    // The leak checker's exit scan can crash while the software GL driver's
    // worker threads wind down; leaks on that path are checked by the render
    // tests in-process, so the program's own run skips the scan.
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(SAMPLE_BIN) + " " + args + " > " + out + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream f(out);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return "rc=" + std::to_string(WEXITSTATUS(rc)) + "\n" + text;
}

TEST(SampleSmokeTest, AHeadlessRunWithAReplayDropsBlocksAndItsScreenshotShowsTheScene) {
    std::string dir = ::testing::TempDir();
    std::string replay = dir + "/sample-replay-" + std::to_string(getpid()) + ".jsonl";
    std::ofstream(replay) << "{\"at\": 0.3, \"press\": \"down\"}\n{\"at\": 0.35, \"press\": \"up\"}\n";
    std::string png = dir + "/sample-shot-" + std::to_string(getpid()) + ".png";
    std::filesystem::remove(png);
    std::string out = RunSample("--headless --frames 60 --replay " + replay + " --screenshot " + png + " --at 0.8");
    ASSERT_NE(out.find("rc=0"), std::string::npos) << out;
    EXPECT_NE(out.find("1 blocks dropped"), std::string::npos) << out;
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << out;
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 1170);
    // Not blank: the background in a top corner, and the background, the floor
    // and the faces of the cubes give several colours.
    EXPECT_NEAR(pixels[0], 31, 2);
    EXPECT_NEAR(pixels[2], 46, 2);
    std::set<int> colours;
    for (int i = 0; i < w * h; i += 97) colours.insert(pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2]);
    stbi_image_free(pixels);
    EXPECT_GE(colours.size(), 5u);
}

TEST(SampleSmokeTest, BadFlagsAndReplaysAreClearErrors) {
    std::string out = RunSample("--headless --fast");
    EXPECT_NE(out.find("rc=2"), std::string::npos) << out;
    EXPECT_NE(out.find("unknown flag '--fast'"), std::string::npos) << out;
    std::string replay = ::testing::TempDir() + "/bad-replay-" + std::to_string(getpid()) + ".jsonl";
    std::ofstream(replay) << "{\"at\": 0.1, \"press\": \"down\"}\n{oops\n";
    out = RunSample("--headless --replay " + replay);
    EXPECT_NE(out.find("rc=1"), std::string::npos) << out;
    EXPECT_NE(out.find("line 2: not a JSON object"), std::string::npos) << out;
}

}  // namespace
