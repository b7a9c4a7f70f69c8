/*
 * Checks that log calls reach both a scoped LogCapture and the log file, with levels kept apart,
 * and that SetFile reports a path it can't open.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

using namespace Engine;

TEST(LogTest, CaptureSeesEveryLevelAndTheFileGetsEveryLine) {
    std::string path = ::testing::TempDir() + "/vornik-log-test.txt";
    // Removes what an earlier run may have left, because the file's whole text is compared below.
    std::remove(path.c_str());
    ASSERT_TRUE(Log::SetFile(path));
    {
        LogCapture capture;
        Log::Info("loaded {} files", 3);
        Log::Warning("Already Unlock!");
        Log::Error("Load Failed! path = Prefabs/Missing");
        EXPECT_TRUE(capture.Contains(LogLevel::Info, "loaded 3 files"));
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Already Unlock!"));
        EXPECT_FALSE(capture.Contains(LogLevel::Error, "Already Unlock!")) << "levels are told apart";
        EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    }
    Log::SetFile("");
    std::ifstream f(path);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_EQ(text.str(),
              "[info] loaded 3 files\n[warning] Already Unlock!\n[error] Load Failed! path = Prefabs/Missing\n");
    LogCapture later;
    Log::Info("after");
    // One entry, not four: a new capture starts empty and holds none of the lines logged before
    // it.
    EXPECT_EQ(later.entries().size(), 1u) << "a finished capture no longer collects";
}

TEST(LogTest, AFileThatCannotBeOpenedIsReported) {
    EXPECT_FALSE(Log::SetFile("/nonexistent-dir/x/log.txt"));
}
