/*
 * Runs the leaderboard component without an interface and checks which names and scores it keeps
 * and what it reports when asked to show itself. The fixture redirects the save store to a scratch
 * directory, sets up the save data object there, and then gets the board and clears its address.
 * The redirection comes before the save data is set up, so the tests write into the scratch
 * directory. The tests submit scores and read the result back through the board, the save data or
 * a second store opened on that directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "EngineFixture.h"
#include "core/GlobalDataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "services/Leaderboard.h"

namespace fs = std::filesystem;
using Vornik::Leaderboard;

namespace {

// The component without an interface: what it stores and remembers.
class LeaderboardTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = fs::temp_directory_path() /
              ("vornik-lb-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        // A leftover directory with the same test name and process id would bring old rows into
        // Entries, so it is cleared first.
        fs::remove_all(dir);
        Engine::SaveStore::SetDirectoryOverride(dir);
        Quillmoor::GlobalDataManager::CreateObject(nullptr);
        data = Quillmoor::GlobalDataManager::instance();
        data->Setup();
        board = Leaderboard::GetOrCreate();
        ASSERT_NE(board, nullptr);
        board->SetBoardUrl("");  // this device's board only
    }
    void TearDown() override {
        // The trace sink of the last test captures a local vector that is gone by now, so tracing
        // is closed before the engine is taken down.
        Engine::Trace::Close();
        EngineFixture::TearDown();
        // Lifted after the engine teardown, so a save made during teardown would still go to the
        // scratch directory, which is removed last.
        Engine::SaveStore::SetDirectoryOverride({});
        fs::remove_all(dir);
    }
    fs::path dir;
    Quillmoor::GlobalDataManager* data = nullptr;
    Leaderboard* board = nullptr;
};

TEST_F(LeaderboardTest, OneInstanceWhoseStoreLivesBesideTheSaveData) {
    EXPECT_EQ(Leaderboard::GetOrCreate(), board);
    EXPECT_EQ(board->store().path(), dir / "leaderboard.db");
}

TEST_F(LeaderboardTest, SubmitKeepsLettersAndDigitsOfAtMostTwelve) {
    // Hyphen, space and underscore drop out first, leaving Abc1234567890xyz, and the cut to twelve
    // comes after. Cutting first would leave only Abc123456.
    EXPECT_NE(board->Submit(2, "Ab-c 12_34567890xyz", 500), 0);
    auto rows = board->Entries(2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Abc123456789");
    EXPECT_EQ(board->RememberedName(), "Abc123456789");

    Engine::LogCapture log;
    EXPECT_EQ(board->Submit(2, "--- !!", 600), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_EQ(board->Entries(2).size(), 1u) << "a name with nothing left is not stored";
    EXPECT_THROW(board->Submit(99, "Name", 1), std::invalid_argument);
    EXPECT_THROW(board->Entries(-1), std::invalid_argument);
}

TEST_F(LeaderboardTest, RememberedNameSurvivesARestartAndIgnoresAnUnusableValue) {
    EXPECT_EQ(board->RememberedName(), "");
    board->Submit(0, "Roushi", 10);
    {
        // A second store on the same directory sees only what reached the disk, which is what a
        // restarted game would find.
        Engine::SaveStore reopened(dir);
        EXPECT_EQ(reopened.GetString(Leaderboard::kNameKey), "Roushi");
    }
    data->SetInt(Leaderboard::kNameKey, 7);
    Engine::LogCapture log;
    EXPECT_EQ(board->RememberedName(), "");
    // This value bypasses Submit, so the name filter has to run on reading as well as on
    // submitting.
    data->SetString(Leaderboard::kNameKey, "x'; DROP--Name");
    EXPECT_EQ(board->RememberedName(), "xDROPName");
}

TEST_F(LeaderboardTest, ShowWithoutAnInterfaceIsReportedAndTraced) {
    std::vector<nlohmann::json> lines;
    Engine::Trace::SetSink([&](const nlohmann::json& line) { lines.push_back(line); });
    Engine::LogCapture log;
    board->SendScoreAndShow(1234.0, 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "leaderboard");
    EXPECT_EQ(lines[0]["board"], 0);
    EXPECT_EQ(lines[0]["score"], 1234.0);
    EXPECT_EQ(board->panel(), nullptr);
}

}  // namespace
