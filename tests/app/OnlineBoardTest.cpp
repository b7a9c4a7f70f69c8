// The game on a real online board: the server program started here on a free
// port with its embedded store, the game played headless by the bot, the
// ranking screen driven by its buttons and read through the trace.
#include <sqlite3.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <set>
#include <thread>

#include "app/VornikBot.h"
#include "board/BoardProcess.h"
#include "support/FreePort.h"

// Without the server's libraries the build has no server to run.
#if defined(BOARD_BIN) && defined(VERIFY_BIN)

using namespace VornikTest;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using TestSupport::FreePort;

// vornik-board on `port` with its embedded store, stopped with the test.
std::unique_ptr<BoardTest::BoardProcess> StartBoard(int port) {
    const std::string dir = TempDir("board");
    return std::make_unique<BoardTest::BoardProcess>(std::vector<std::string>{"--data", dir + "/data", "--verifier", VERIFY_BIN},
                                                     dir, port);
}

// One GET of the board's API: status and JSON body.
std::pair<long, Json> Get(const BoardTest::BoardProcess& board, const std::string& target) {
    CURL* easy = curl_easy_init();
    std::string body;
    std::string url = "http://127.0.0.1:" + std::to_string(board.port()) + target;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* d, std::size_t s, std::size_t n, void* u) {
        static_cast<std::string*>(u)->append(d, s * n);
        return s * n;
    });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    long status = 0;
    if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    return {status, Json::parse(body, nullptr, false)};
}

// How many submissions reached the server (its one log line a request).
int Submissions(const BoardTest::BoardProcess& board) {
    int count = 0;
    std::string text = board.log();
    for (std::size_t at = text.find("/submissions"); at != std::string::npos; at = text.find("/submissions", at + 1))
        ++count;
    return count;
}

// The game with its online board at `port` and its save data in `dir`.
std::unique_ptr<Bot> StartGame(const std::string& dir, int port, unsigned seed, const std::string& extra = {}) {
    std::ofstream(dir + "/settings.json") << Json{{"boardUrl", "http://127.0.0.1:" + std::to_string(port)}}.dump();
    setenv("VORNIK_CONFIG", (dir + "/settings.json").c_str(), 1);
    auto bot = std::make_unique<Bot>(dir, seed, 1.0 / 60.0, extra);
    unsetenv("VORNIK_CONFIG");  // the game has it; later games of other tests do not
    return bot;
}

// Runs frames until a trace line matches, for up to `seconds` of real time
// (the server answers in its own time, not in the game's frames).
std::optional<Json> WaitReal(Bot& bot, const Bot::Match& match, double seconds, std::size_t from,
                             const std::string& what) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t seen = from;
    for (;;) {
        for (; seen < bot.events().size(); ++seen)
            if (match(bot.events()[seen])) {
                Json found = bot.events()[seen];
                found["_index"] = seen;
                return found;
            }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "no " << what << " within " << seconds << " s\n" << bot.Tail(30);
            return std::nullopt;
        }
        bot.RunFrames(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
Bot::Match Answer(const std::string& what) {
    return [what](const Json& e) { return e["event"] == "leaderboard" && e.value("answer", "") == what; };
}
Bot::Match Shown(const std::string& key) {
    return [key](const Json& e) { return e["event"] == "leaderboard" && e.value("screen", "") == key; };
}

// A short Choiwari game: the tutorial, `chops` good chops, retired; the
// result's score.
double PlayChoiwari(Bot& bot, int chops) {
    EXPECT_TRUE(bot.WaitForState("MainStateTitle", 10.0));
    bot.RunSeconds(1.0);
    bot.Click("TitlePanel._startButton");
    bot.Click("TitlePanel._choiwariButton");
    EXPECT_TRUE(bot.WaitForState("MainStateTutorial"));
    bot.RunSeconds(0.5);
    bot.Click("TalkPanel._skipButton", 0.8);
    bot.Click("TalkPanel._readFinishButton", 0.8);
    bot.Click("TalkPanel._screenTap");
    EXPECT_TRUE(bot.WaitForState("MainStatePlaying", 3.0));
    EXPECT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));
    for (int i = 0; i < chops; ++i) {
        auto chop = bot.ChopSuccess();
        if (!chop) return -1;
        bot.RunFrames(2);
    }
    bot.RunSeconds(0.5);
    auto result = bot.Retire();
    if (!result) return -1;
    // The sheet comes in after a second and takes its buttons a moment later.
    bot.RunSeconds(2.5);
    return (*result)["score"].get<double>();
}

// Opens the ranking screen, types `name` and submits.
bool SubmitFromTheRankingScreen(Bot& bot, const std::string& name) {
    bot.Click("ResultPanel._rankingButton", 0.6);
    if (!bot.WaitForEvent("leaderboard", 3.0)) return false;
    // Typed through the platform's text input, as a phone's keyboard does.
    bot.Send({{"text", name}});
    bot.RunFrames(2);
    bot.Click("LeaderboardPanel._submitButton");
    return true;
}

struct Stored {
    std::string token;
    int waiting = -1;
};
Stored ReadQueue(const std::string& dir) {
    Stored stored;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir + "/online.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return stored;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT token FROM player", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        stored.token = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM submissions", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        stored.waiting = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return stored;
}

// The game's own events from the frame play began, with their frames counted
// from there: a watched run must give the same list as the game it recorded.
std::vector<Json> GameEvents(const std::vector<Json>& trace) {
    static const std::set<std::string> kinds = {"stack", "chop", "shodan", "result", "roushi"};
    std::vector<Json> out;
    long start = -1;
    for (const Json& e : trace) {
        if (e["event"] == "state" && e["name"] == "MainStatePlaying") start = e["frame"].get<long>();
        if (start < 0 || !kinds.count(e["event"].get<std::string>())) continue;
        Json copy = e;
        copy.erase("t");
        copy.erase("_index");
        copy["frame"] = e["frame"].get<long>() - start;
        out.push_back(copy);
    }
    return out;
}

std::string AllOf(const Bot& bot) {
    std::string text;
    for (const Json& e : bot.events()) text += e.dump() + "\n";
    return text + bot.stderrText();
}

TEST(OnlineBoardTest, ASubmittedGameGetsItsRankAndAHigherScoreMovesItDown) {
    const int port = FreePort();
    auto board = StartBoard(port);
    const std::string first = TempDir("first");
    double firstScore = 0;
    {
        auto bot = StartGame(first, port, 5, "--record " + first + "/run.bin");
        firstScore = PlayChoiwari(*bot, 2);
        ASSERT_GT(firstScore, 0);
        const std::size_t from = bot->mark();
        ASSERT_TRUE(SubmitFromTheRankingScreen(*bot, "ana"));
        auto submitted = WaitReal(*bot, Answer("submit"), 60, from, "answer to the submission");
        ASSERT_TRUE(submitted);
        EXPECT_EQ((*submitted)["status"], 200) << board->log();
        EXPECT_EQ((*submitted)["rank"], 1);
        ASSERT_TRUE(WaitReal(*bot, Shown("Leaderboard.Sent"), 5, from, "the sent line"));
        // The boards are read again: the player's own entry with its rank.
        auto mine = WaitReal(*bot, Answer("player"), 10, (*submitted)["_index"], "the player's entry");
        ASSERT_TRUE(mine);
        EXPECT_EQ((*mine)["rank"], 1);
        // The own entry shows with the page, whichever answer comes first.
        ASSERT_TRUE(WaitReal(*bot, Answer("top"), 10, (*submitted)["_index"], "the board read again"));
        bot->RunFrames(2);

        // The entry opens its run: the bytes the game recorded.
        const std::size_t beforeWatch = bot->mark();
        bot->Click("LeaderboardPanel._myRowButton");
        auto run = WaitReal(*bot, Answer("run"), 10, beforeWatch, "the downloaded run");
        ASSERT_TRUE(run);
        EXPECT_EQ((*run)["status"], 200);
        EXPECT_EQ((*run)["bytes"], ReadAll(first + "/run.bin").size());

        // Watching it plays the same game again: the same game events at the
        // same frames of play as the game that was submitted.
        auto watchEvent = [](const char* action) {
            return [action](const Json& e) { return e["event"] == "watch" && e["action"] == action; };
        };
        ASSERT_TRUE(bot->WaitFor(watchEvent("open"), 5.0, beforeWatch, "the watch screen"));
        auto ended = bot->WaitFor(watchEvent("ended"), 120.0, beforeWatch, "the end of the watched run");
        ASSERT_TRUE(ended) << bot->Tail();
        const std::vector<Json>& all = bot->events();
        const std::vector<Json> played(all.begin(), all.begin() + static_cast<long>(from));
        const std::vector<Json> watched(all.begin() + static_cast<long>(beforeWatch),
                                        all.begin() + static_cast<long>((*ended)["_index"].get<std::size_t>()));
        const std::vector<Json> original = GameEvents(played), again = GameEvents(watched);
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(again, original);
        // Closed, the game is back on its title and the ranking screen over it.
        bot->Click("WatchPanel._closeButton");
        ASSERT_TRUE(bot->WaitFor(watchEvent("closed"), 3.0, beforeWatch, "the watch screen closed"));
        ASSERT_TRUE(bot->WaitForState("MainStateTitle", 3.0));
        bot->RunSeconds(1.0);

        Stored stored = ReadQueue(first);
        EXPECT_EQ(stored.waiting, 0);
        ASSERT_EQ(stored.token.size(), 64u) << "registered on the first submission";
        EXPECT_EQ(bot->Finish(), 0);
        EXPECT_EQ(AllOf(*bot).find(stored.token), std::string::npos) << "the token is never traced or logged";
        EXPECT_EQ(board->log().find(stored.token), std::string::npos);
    }
    // A second player with more good chops goes above.
    const std::string second = TempDir("second");
    auto bot = StartGame(second, port, 6);
    const double secondScore = PlayChoiwari(*bot, 4);
    ASSERT_GT(secondScore, firstScore);
    const std::size_t from = bot->mark();
    ASSERT_TRUE(SubmitFromTheRankingScreen(*bot, "\u30bf\u30ed\u30a6"));
    auto submitted = WaitReal(*bot, Answer("submit"), 60, from, "answer to the submission");
    ASSERT_TRUE(submitted);
    EXPECT_EQ((*submitted)["rank"], 1);
    auto top = WaitReal(*bot, Answer("top"), 10, (*submitted)["_index"], "the board read again");
    ASSERT_TRUE(top);
    ASSERT_EQ((*top)["entries"].size(), 2u) << (*top).dump();
    EXPECT_EQ((*top)["entries"][0]["name"], "\u30bf\u30ed\u30a6") << "any script: " << (*top).dump();
    EXPECT_EQ((*top)["entries"][1]["name"], "ana");
    EXPECT_EQ((*top)["entries"][1]["rank"], 2) << "the first player moved down";
    EXPECT_EQ(bot->Finish(), 0);
}

TEST(OnlineBoardTest, WithTheServerDownTheScoreWaitsSurvivesAKillAndIsSentOnceWhenItComesUp) {
    const int port = FreePort();
    const std::string saves = TempDir("queued");
    {
        auto bot = StartGame(saves, port, 7);
        ASSERT_GT(PlayChoiwari(*bot, 2), 0);
        const std::size_t from = bot->mark();
        ASSERT_TRUE(SubmitFromTheRankingScreen(*bot, "cy"));
        auto failed = WaitReal(*bot, Answer("register"), 20, from, "the failed registration");
        ASSERT_TRUE(failed);
        EXPECT_EQ((*failed)["status"], 0);
        EXPECT_TRUE(WaitReal(*bot, Shown("Leaderboard.Queued"), 5, from, "the waiting line"));
        EXPECT_EQ(ReadQueue(saves).waiting, 1) << "queued before any answer";
        // The game goes on.
        bot->Click("LeaderboardPanel._closeButton", 0.6);
        bot->Click("ResultPanel._endButton");
        EXPECT_TRUE(bot->WaitForState("MainStateTitle", 5.0));
        bot->Kill();
    }
    EXPECT_EQ(ReadQueue(saves).waiting, 1) << "a kill loses nothing";
    // Started again, still without a server: it tries and plays on.
    auto bot = StartGame(saves, port, 8);
    ASSERT_TRUE(WaitReal(*bot, Answer("register"), 20, 0, "a try at start"));
    ASSERT_TRUE(bot->WaitForState("MainStateTitle", 10.0));
    // The server comes up: the waiting score goes, once.
    auto board = StartBoard(port);
    auto sent = WaitReal(*bot, Answer("submit"), 60, 0, "the queued submission");
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)["status"], 200) << board->log();
    bot->RunSeconds(2.0);
    EXPECT_EQ(ReadQueue(saves).waiting, 0);
    EXPECT_EQ(Submissions(*board), 1);
    auto [status, top] = Get(*board, "/v1/boards/2/top");
    EXPECT_EQ(status, 200);
    ASSERT_EQ(top["entries"].size(), 1u);
    EXPECT_EQ(top["entries"][0]["name"], "cy");
    EXPECT_EQ(bot->Finish(), 0);
}

TEST(OnlineBoardTest, ATamperedScoreIsRejectedByTheServerAndTheScreenSaysWhy) {
    const int port = FreePort();
    const std::string saves = TempDir("tampered");
    auto bot = StartGame(saves, port, 9);
    ASSERT_GT(PlayChoiwari(*bot, 2), 0);
    const std::size_t from = bot->mark();
    ASSERT_TRUE(SubmitFromTheRankingScreen(*bot, "dee"));
    ASSERT_TRUE(WaitReal(*bot, Answer("register"), 20, from, "the failed registration"));
    // The queued score is raised on the device before it is sent.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((saves + "/online.db").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE submissions SET score = score + 100000", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto board = StartBoard(port);
    auto answer = WaitReal(*bot, Answer("submit"), 60, from, "the answer");
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["status"], 422);
    EXPECT_EQ((*answer)["reason"], "mismatch");
    auto shown = WaitReal(*bot, Shown("Leaderboard.Rejected"), 5, from, "the refusal on screen");
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["reason"], "mismatch");
    EXPECT_FALSE((*shown)["text"].get<std::string>().empty());
    bot->RunFrames(30);
    EXPECT_EQ(ReadQueue(saves).waiting, 0) << "answered for good: not sent again";
    auto [status, top] = Get(*board, "/v1/boards/2/top");
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(top["entries"].empty());
    EXPECT_EQ(bot->Finish(), 0);
}

}  // namespace

#endif
