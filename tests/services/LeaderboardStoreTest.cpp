/*
 * Tests the leaderboard store on real database files in a temporary folder: order and ranks, the
 * limit per board, reopening, unusable files and a disk that refuses writes. The tests tell three
 * results of Add apart: a row id for a stored score, 0 for one too low to keep, and kNotStored for
 * one the file refused. Where it matters what reached the file, a second store is opened on the
 * same folder, because the first one also shows scores that are still waiting to be written.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "services/LeaderboardStore.h"
#include "support/FaultyDisk.h"

namespace fs = std::filesystem;
using Vornik::LeaderboardEntry;
using Vornik::LeaderboardStore;

namespace {

class LeaderboardStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id keep tests running at the same time apart, and remove_all
        // clears leftovers of an earlier run with the same id.
        dir = fs::temp_directory_path() /
              ("vornik-leaderboard-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // The stores are locals of the test bodies, so they are closed by the time the folder is
    // removed.
    void TearDown() override { fs::remove_all(dir); }

    // Keeps the order of the rows, so comparing the result checks the ranking as well as the
    // contents.
    static std::vector<std::string> Names(const std::vector<LeaderboardEntry>& rows) {
        std::vector<std::string> names;
        for (const auto& r : rows) names.push_back(r.name);
        return names;
    }
    // Matches the prefix only, since the rest of the name is up to the store. Directory order is
    // unspecified, so check the count before using an element.
    std::vector<fs::path> DamagedFiles() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("leaderboard.db.damaged-")) found.push_back(e.path());
        return found;
    }
    // Reads in binary so that the bytes compare exactly; a file that cannot be opened gives an
    // empty string.
    static std::string ReadAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
};

TEST_F(LeaderboardStoreTest, BestFirstAndAnEarlierEntryWinsATie) {
    LeaderboardStore store(dir);
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.path(), dir / "leaderboard.db");
    store.Add(0, "Low", 10);
    store.Add(0, "TieFirst", 30);
    store.Add(0, "Mid", 20);
    store.Add(0, "TieSecond", 30);
    store.Add(1, "OtherBoard", 1000);

    auto rows = store.Top(0);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"TieFirst", "TieSecond", "Mid", "Low"}));
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].rank, static_cast<int>(i) + 1);
    EXPECT_DOUBLE_EQ(rows[0].score, 30);
    EXPECT_EQ(store.Top(0, 2).size(), 2u);
    EXPECT_EQ(Names(store.Top(1)), std::vector<std::string>{"OtherBoard"});
    EXPECT_TRUE(store.Top(2).empty());

    // A new 30 would go below both stored 30s.
    EXPECT_EQ(store.RankFor(0, 30), 3);
    // A 31 beats all four rows and gets rank 1. A 5 is below all of them and gets 5, one past the
    // last row.
    EXPECT_EQ(store.RankFor(0, 31), 1);
    EXPECT_EQ(store.RankFor(0, 5), 5);
}

TEST_F(LeaderboardStoreTest, KeepsTheBestHundredPerBoard) {
    LeaderboardStore store(dir);
    // Scores rise, so each new one is the best so far and is kept. From the 101st on the lowest
    // row drops out: 1 to 5 go, and 6 to 105 remain.
    for (int i = 1; i <= 105; ++i) EXPECT_NE(store.Add(0, "P" + std::to_string(i), i), 0);
    store.Add(2, "Elsewhere", 0.5);

    auto rows = store.Top(0);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_DOUBLE_EQ(rows.front().score, 105);
    EXPECT_DOUBLE_EQ(rows.back().score, 6);
    EXPECT_EQ(rows.back().rank, 100);

    // Below the hundredth (and equal to it, which ranks after it): not kept.
    EXPECT_EQ(store.Add(0, "TooLow", 3), 0);
    EXPECT_EQ(store.Add(0, "Equal", 6), 0);
    EXPECT_EQ(store.Top(0).size(), 100u);
    // A best score pushes the hundredth out.
    std::int64_t best = store.Add(0, "Best", 500);
    ASSERT_NE(best, 0);
    rows = store.Top(0);
    EXPECT_EQ(rows.front().id, best);
    // The 6 has made room: 7 to 105 are 99 rows, and the 500 makes a hundred.
    EXPECT_DOUBLE_EQ(rows.back().score, 7);
    // Other boards are not trimmed by this one.
    EXPECT_EQ(store.Top(2).size(), 1u);
}

TEST_F(LeaderboardStoreTest, ScoresSurviveReopening) {
    std::int64_t id;
    {
        // The block ends the store's life, so the next one has to get the row, with the same id,
        // from the file.
        LeaderboardStore store(dir);
        id = store.Add(1, "Kept", 25);
    }
    LeaderboardStore again(dir);
    auto rows = again.Top(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, id);
    EXPECT_EQ(rows[0].name, "Kept");
    EXPECT_DOUBLE_EQ(rows[0].score, 25);
}

TEST_F(LeaderboardStoreTest, SqlInANameIsStoredAsPlainText) {
    // Each name holds a quote that would end a string literal if the name were pasted into a
    // statement. They have to come back unchanged, with the row added before them still there.
    const std::string names[] = {"x'); DROP TABLE scores;--", "\" OR 1=1 --", "Robert'; DELETE FROM scores; --"};
    {
        LeaderboardStore store(dir);
        store.Add(0, "First", 100);
        for (const auto& name : names) EXPECT_NE(store.Add(0, name, 50), 0);
    }
    LeaderboardStore again(dir);
    auto rows = again.Top(0);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "First");
    // The three names tie at 50, so the earlier entry ranks higher and they come back in the order
    // they were added, after First.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i + 1].name, names[i]);
}

TEST_F(LeaderboardStoreTest, RefusesScoresThatAreNotNumbers) {
    LeaderboardStore store(dir);
    // NaN compares false with every number, so it has no place in a ranking.
    EXPECT_THROW(store.Add(0, "Nan", std::nan("")), std::invalid_argument);
    EXPECT_THROW(store.Add(0, "Inf", std::numeric_limits<double>::infinity()), std::invalid_argument);
    EXPECT_TRUE(store.Top(0).empty());
}

TEST_F(LeaderboardStoreTest, DamagedFileIsSetAsideAndTheSaveDataIsLeftAlone) {
    {
        // The save data lives in the same folder as the leaderboard. The block closes it before
        // the damaged file is met, and it is read again at the end.
        Engine::SaveStore save(dir);
        save.SetBool("isOpenSurvival", true);
    }
    const std::string garbage = "this is not a database, just some bytes \x01\x02\x03 and more of them";
    {
        std::ofstream out(dir / "leaderboard.db", std::ios::binary);
        out << garbage;
    }
    // Starts before the store is made, because the damaged file is found and reported during
    // construction.
    Engine::LogCapture log;
    LeaderboardStore store(dir);

    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, (dir / "leaderboard.db").string()));
    auto damaged = DamagedFiles();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(ReadAll(damaged[0]), garbage);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, damaged[0].string()));

    // A fresh board in the old place, usable at once.
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(store.Top(0).empty());
    EXPECT_NE(store.Add(0, "After", 10), 0);
    EXPECT_EQ(store.Top(0).size(), 1u);

    Engine::SaveStore save(dir);
    EXPECT_TRUE(save.GetBool("isOpenSurvival"));
}

TEST_F(LeaderboardStoreTest, ADatabaseOfAnotherSchemaIsSetAside) {
    {
        sqlite3* db = nullptr;
        // A valid database with a table of the expected name but other columns: SQLite opens it
        // without complaint, so the store has to notice the difference in the schema itself.
        ASSERT_EQ(sqlite3_open((dir / "leaderboard.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE scores(who TEXT, points INTEGER)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    Engine::LogCapture log;
    LeaderboardStore store(dir);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_EQ(DamagedFiles().size(), 1u);
    EXPECT_NE(store.Add(0, "Fresh", 1), 0);
}

TEST_F(LeaderboardStoreTest, UnusableDirectoryFallsBackToMemory) {
    {
        // A plain file stands where a parent folder would have to be, so the folder below it
        // cannot be created, whatever rights the user has.
        std::ofstream out(dir / "file");
        out << "x";
    }
    Engine::LogCapture log;
    LeaderboardStore store(dir / "file" / "sub");
    EXPECT_FALSE(store.persistent());
    EXPECT_GE(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_NE(store.Add(0, "Memory", 3), 0);
    EXPECT_EQ(store.Top(0).size(), 1u);
}

TEST_F(LeaderboardStoreTest, AScoreTheFileRefusesIsShownKeptForTheRunAndStoredOnceItCanBe) {
    using TestSupport::FaultyDisk;
    using Names_ = std::vector<std::string>;
    for (auto fault : {FaultyDisk::Fault::Full, FaultyDisk::Fault::IoError, FaultyDisk::Fault::ReadOnly}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // SetUp runs once per test, not per round, so the folder is emptied here for each fault.
        fs::remove_all(dir);
        fs::create_directories(dir);
        FaultyDisk disk;
        LeaderboardStore store(dir);
        ASSERT_GT(store.Add(0, "Old", 20), 0);
        // Set after Old is in the file, so the boards below mix a stored row with waiting ones.
        disk.Set(fault);
        {
            Engine::LogCapture log;
            EXPECT_EQ(store.Add(0, "Refused", 30), LeaderboardStore::kNotStored);
            EXPECT_EQ(store.Add(0, "Later", 10), LeaderboardStore::kNotStored);
            EXPECT_EQ(store.Add(1, "Other", 5), LeaderboardStore::kNotStored);
            // One message for the spell, however many scores it refused.
            EXPECT_EQ(log.Count(Engine::LogLevel::Error) + log.Count(Engine::LogLevel::Warning), 1);
            EXPECT_FALSE(store.Flush());
        }
        // The boards show the refused scores in their places, as if stored.
        const auto rows = store.Top(0);
        EXPECT_EQ(Names(rows), (Names_{"Refused", "Old", "Later"}));
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2].rank, 3);
        // Waiting scores have no row in the file yet, but still need ids that tell them apart.
        EXPECT_NE(rows[0].id, rows[2].id);
        // The limit counts waiting and stored scores together: Refused takes the only place, ahead
        // of the stored Old.
        EXPECT_EQ(Names(store.Top(0, 1)), (Names_{"Refused"}));
        EXPECT_EQ(Names(store.Top(1)), (Names_{"Other"}));
        // Waiting scores count for ranks too: 25 comes after the refused 30, and 1 comes after all
        // three.
        EXPECT_EQ(store.RankFor(0, 25), 2);
        EXPECT_EQ(store.RankFor(0, 1), 4);

        disk.Set(FaultyDisk::Fault::None);
        EXPECT_TRUE(store.Flush());
        EXPECT_EQ(Names(store.Top(0)), (Names_{"Refused", "Old", "Later"}));
        // Opened while the first store is still alive; its rows can only come from the file, which
        // shows that Flush wrote them.
        LeaderboardStore reopened(dir);
        EXPECT_EQ(Names(reopened.Top(0)), (Names_{"Refused", "Old", "Later"}));
        EXPECT_EQ(Names(reopened.Top(1)), (Names_{"Other"}));
    }
}

TEST_F(LeaderboardStoreTest, AScoreStillWaitingWhenTheStoreClosesIsStoredThenIfItCanBe) {
    using TestSupport::FaultyDisk;
    FaultyDisk disk;
    {
        LeaderboardStore store(dir);
        disk.Set(FaultyDisk::Fault::Full);
        EXPECT_EQ(store.Add(0, "Waited", 40), LeaderboardStore::kNotStored);
        // The fault is lifted before the block ends, with no Flush or Add after it, so closing the
        // store is the one chance left to write the score.
        disk.Set(FaultyDisk::Fault::None);
    }
    EXPECT_EQ(Names(LeaderboardStore(dir).Top(0)), (std::vector<std::string>{"Waited"}));
}

TEST_F(LeaderboardStoreTest, AScoreWaitingForTheDiskIsStoredWithTheNextOne) {
    using TestSupport::FaultyDisk;
    FaultyDisk disk;
    LeaderboardStore store(dir);
    disk.Set(FaultyDisk::Fault::Full);
    EXPECT_EQ(store.Add(0, "Waited", 40), LeaderboardStore::kNotStored);
    disk.Set(FaultyDisk::Fault::None);
    // Nothing calls Flush here: adding Next has to write Waited as well, and the second store
    // below reads both from the file.
    EXPECT_GT(store.Add(0, "Next", 30), 0);
    EXPECT_EQ(Names(LeaderboardStore(dir).Top(0)), (std::vector<std::string>{"Waited", "Next"}));
}

}  // namespace
