// The online boards' client without a server: what it keeps and what an idle
// frame costs. Its conversations with a real server are in
// tests/app/OnlineBoardTest.cpp.
#include <gtest/gtest.h>
#include "support/FreePort.h"
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "CountingAllocator.h"
#include "engine/input/RunRecording.h"
#include "services/OnlineBoards.h"

namespace fs = std::filesystem;
using Vornik::OnlineBoards;

namespace {

// The tests count on nothing listening at this port, so a try to send ends in a failure that the
// client must survive.
int ClosedPort() { return TestSupport::FreePort(); }

// Encodes a recording that Submit accepts as a run. The score inside need not equal the submitted
// one: the second test sends 10 with this run of 1500.
std::vector<std::uint8_t> SomeRun() {
    Engine::RunRecording run;
    run.gameVersion = "1.0.0";
    run.seed = 7;
    run.mode = 0;
    run.level = 1;
    run.screenWidth = 720;
    run.screenHeight = 1280;
    run.hasResult = true;
    run.score = 1500;
    return run.Encode();
}

// Gives each test its own scratch directory for the client's queue and an address at which no
// server answers.
class OnlineBoardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vornik-online-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        url = "http://127.0.0.1:" + std::to_string(ClosedPort());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string url;
};

TEST_F(OnlineBoardsTest, AQueuedScoreOutlivesItsClientAndAFailedTryKeepsIt) {
    std::vector<OnlineBoards::Outcome> outcomes;
    {
        // The inner scope destroys this client before a second one opens the same directory, so
        // the second can know the score only from disk.
        OnlineBoards boards(url, dir);
        boards.onOutcome = [&](const OnlineBoards::Outcome& o) { outcomes.push_back(o); };
        std::string key = boards.Submit(2, 1500, "Deshi", SomeRun());
        EXPECT_EQ(key.size(), 32u);
        EXPECT_EQ(boards.waiting(), 1);
        EXPECT_EQ(boards.queue().waiting(), 1) << "on disk before the first try";
        // Sending goes on in the background and Poll delivers its outcome. The loop allows 400
        // polls with 5 ms between them, about two seconds, and stops at the first outcome.
        for (int i = 0; i < 400 && outcomes.empty(); ++i) {
            boards.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(outcomes.size(), 1u);
        // A failed try is reported as waiting, not as lost, which is why the score is still queued
        // for the next client.
        EXPECT_EQ(outcomes[0].kind, OnlineBoards::Outcome::Kind::Waiting);
        EXPECT_EQ(outcomes[0].key, key);
        EXPECT_FALSE(boards.reachable());
        // Three bytes do not decode as a run, so this submission must not return the queued
        // score's key or add to the queue.
        EXPECT_NE(boards.Submit(2, 1, "Deshi", std::vector<std::uint8_t>{1, 2, 3}), key);
    }
    OnlineBoards again(url, dir);
    EXPECT_EQ(again.waiting(), 1) << "the refused bytes were no run and were never queued";
    auto oldest = again.queue().Oldest();
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->score, 1500);
    EXPECT_EQ(oldest->name, "Deshi");
    EXPECT_EQ(oldest->board, 2);
    EXPECT_EQ(fs::status(again.queue().path()).permissions() & fs::perms::others_read, fs::perms::none)
        << "the file that keeps the token is its owner's alone";
}

TEST_F(OnlineBoardsTest, AFrameWithNothingToSendOrReceiveAllocatesNothing) {
    OnlineBoards boards(url, dir);
    // The first poll stays outside the count, so work done only once is not charged to an idle
    // frame.
    boards.Poll();
    {
        TestAlloc::CountAllocations count;
        for (int i = 0; i < 100; ++i) boards.Poll();
        EXPECT_EQ(count.count(), 0) << "nothing queued";
    }
    bool waited = false;
    boards.onOutcome = [&](const OnlineBoards::Outcome&) { waited = true; };
    boards.Submit(0, 10, "Deshi", SomeRun());
    for (int i = 0; i < 400 && !waited; ++i) {
        boards.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Counting may start only after the first try has failed; before that, a poll could still be
    // busy with the transfer.
    ASSERT_TRUE(waited);
    TestAlloc::CountAllocations count;
    for (int i = 0; i < 100; ++i) boards.Poll();
    EXPECT_EQ(count.count(), 0) << "a score waiting out its backoff";
}

}  // namespace
