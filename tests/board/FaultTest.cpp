// The server under faults: killed during a burst of submissions, its
// PostgreSQL restarted under load, its primary database gone while a replica
// still answers, its disk full. No acknowledged score may be lost; what
// cannot be done fails with a clear error while the reads go on.
#include <sys/mount.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>

#include "board/BoardTestSupport.h"
#include "board/RunCodec.h"

using namespace BoardTest;
using Vornik::Board::RunCodec;

namespace {


// The honest score of the Choiwari test run, from the verifier itself.
std::int64_t HonestScore(const std::string& run) {
    // The verifier reads the run on its standard input and answers with a JSON document on its
    // standard output. Going through files lets the shell do both redirections, and the folder
    // keeps the input and the answer side by side.
    const std::string dir = TempDir("playback");
    // The stream is a temporary, so it is flushed and closed at the end of this statement. With a
    // named stream the verifier could start on a file that is still incomplete.
    std::ofstream(dir + "/run") << run;
    Shell(VerifierBin() + " < " + dir + "/run > " + dir + "/out");
    // at() throws when the answer has no score, so a run the verifier refuses ends the test here
    // and cannot pass as a score of zero.
    return Json::parse(ReadFile(dir + "/out")).at("score").get<std::int64_t>();
}

// Builds the server's command line from three groups: what the tests share, the store under test,
// then flags for one test. The rate limits are set high so that a refused request points to the
// fault being staged and not to a limiter.
std::vector<std::string> Args(std::vector<std::string> store, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--verifier", VerifierBin(), "--cpu-limit", "120", "--wall-limit", "240",
                                     "--rate-submit", "1000", "--rate-address", "100000"};
    args.insert(args.end(), store.begin(), store.end());
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The run is raw bytes, which a JSON string cannot carry as they are, hence the Base64. The key
// names one attempt: the tests below send a refused submission again with the same key and expect
// it to be accepted.
Json Submission(const Player& p, std::int64_t score, const std::string& run, const std::string& key) {
    return {{"player", p.id}, {"score", score}, {"version", 1}, {"run", RunCodec::EncodeBase64(run)}, {"key", key}};
}

// What a client was told: the run id of each acknowledged submission.
struct Acknowledged {
    // Client threads append at the same moment, so Add takes this lock. ExpectAllKept walks the
    // list without it and must therefore run after the clients are joined.
    std::mutex mutex;
    std::vector<std::pair<Player, std::int64_t>> runs;
    // Raised outside the lock, by a client whose connection broke before it had a reply.
    std::atomic<int> failed{0};
    // To be called only after a reply of 200, since each pair added here becomes a promise that
    // ExpectAllKept holds the server to.
    void Add(const Player& p, std::int64_t run) {
        std::lock_guard lock(mutex);
        runs.emplace_back(p, run);
    }
};

// Every acknowledged run is stored, and its player is on the board with it.
void ExpectAllKept(Client& client, Acknowledged& acks, int board) {
    // The stored run and the board's listing are looked up separately, because one could survive a
    // fault without the other. The checks do not stop at the first loss, so one failing test
    // reports each lost run.
    for (const auto& [player, run] : acks.runs) {
        Reply stored = client.Get("/v1/runs/" + std::to_string(run));
        EXPECT_EQ(stored.status, 200) << "acknowledged run " << run << " was lost";
        // Asking for the all-time period keeps a day or week that turns over during the test from
        // hiding the entry.
        Reply entry = client.Get("/v1/boards/" + std::to_string(board) + "/players/" + player.id + "?period=all");
        // Indexing a missing key yields null, so a reply without an entry field fails here just as
        // an explicit null does.
        EXPECT_FALSE(entry.json["entry"].is_null()) << "acknowledged player " << player.id << " is not on the board";
    }
}

// Sixteen players submit at once to four workers, so that some replies are out while other runs
// are still being worked on when the process dies. After a new start on the same folder, each
// submission answered with 200 must still be there.
TEST(FaultTest, KillNineDuringABurstLosesNoAcknowledgedScore) {
    const std::string dir = TempDir("kill");
    auto server = std::make_unique<BoardProcess>(Args({"--data", dir + "/data"}, {"--workers", "4", "--queue", "64"}), dir);
    const std::string run = RunFile("choiwari.run");
    const std::int64_t score = HonestScore(run);
    std::vector<Player> players;
    {
        // The scope closes the setup connection before the burst begins.
        Client setup(server->port());
        for (int i = 0; i < 16; ++i) players.push_back(Register(setup, "K" + std::to_string(i)));
    }
    Acknowledged acks;
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (const Player& p : players)
        clients.emplace_back([&, p] {
            // An exception that leaves a thread's function would end the whole test program, and a
            // broken connection is expected here, so it is caught and counted.
            try {
                Client client(server->port());
                Reply r = client.Post("/v1/boards/2/submissions", Submission(p, score, run, "burst"), p.auth());
                if (r.status == 200) acks.Add(p, r.json["run"].get<std::int64_t>());
                // Counted after Add, so once the main thread sees three replies, their
                // acknowledgements are already recorded. Replies with another status count too,
                // which is why the number of acknowledged runs is asserted separately below.
                ++answered;
            } catch (const std::exception&) {
                ++acks.failed;  // the connection died with the server: not acknowledged
            }
        });
    // Killed once some are acknowledged and others are still in verification.
    for (int i = 0; i < 3000 && answered < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server->Kill();
    // Clients still waiting for a reply get an exception when the process dies, so the joins
    // return.
    for (auto& c : clients) c.join();
    ASSERT_GE(acks.runs.size(), 3u) << server->log();
    EXPECT_GT(acks.failed, 0) << "the kill came after the whole burst; the test shows nothing";
    // Nothing in the server's memory outlives the kill, so what the checks find now was read back
    // from the data folder. The client asks for the port after the start, not before.
    server->Start();
    Client after(server->port());
    ExpectAllKept(after, acks, 2);
}

TEST(FaultTest, PostgresRestartUnderLoadLosesNoAcknowledgedScoreAndTheServerReconnects) {
    if (!PostgresServer::Available()) GTEST_SKIP() << "PostgreSQL's server programs are not in " << PostgresServer::BinDir();
    PostgresServer pg;
    const std::string url = pg.NewDatabase();
    BoardProcess server(Args({"--postgres", url}, {"--workers", "4"}));
    const std::string run = RunFile("choiwari.run");
    const std::int64_t score = HonestScore(run);
    std::vector<Player> players;
    {
        Client setup(server.port());
        for (int i = 0; i < 4; ++i) players.push_back(Register(setup, "R" + std::to_string(i)));
    }
    Acknowledged acks;
    std::atomic<bool> restarted{false}, stop{false};
    std::atomic<int> afterRestart{0}, errors{0};
    std::vector<std::thread> clients;
    for (const Player& p : players)
        clients.emplace_back([&, p] {
            // Each round has its own key, n0, n1 and so on, so no two submissions of one player
            // share one. The loop ends only through stop or a dropped connection.
            for (int n = 0; !stop; ++n) {
                try {
                    // A new connection for each round means that a failure belongs to the round in
                    // which it shows.
                    Client client(server.port());
                    Reply r = client.Post("/v1/boards/2/submissions", Submission(p, score, run, "n" + std::to_string(n)),
                                          p.auth());
                    if (r.status == 200) {
                        acks.Add(p, r.json["run"].get<std::int64_t>());
                        if (restarted) ++afterRestart;
                    } else {
                        // Only a clear "try again" while the database is away.
                        EXPECT_EQ(r.status, 503) << r.body;
                        ++errors;
                    }
                } catch (const std::exception& e) {
                    // Here only the database goes away and the server stays up, so a lost
                    // connection is a failure, unlike in the kill test.
                    ADD_FAILURE() << "the server dropped a connection: " << e.what();
                    return;
                }
            }
        });
    for (int i = 0; i < 3000 && acks.runs.size() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Restart uses the fast mode, which cuts open sessions and rolls back their transactions, and
    // it waits for the database to come up again. The flag set next therefore marks a time when
    // the database is back.
    pg.Restart();
    restarted = true;
    // Waits at most 6000 times 5 ms, 30 seconds plus overhead, so a server that never reconnects
    // fails the check below instead of hanging the test.
    for (int i = 0; i < 6000 && afterRestart < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Must come before the joins, as the clients submit until they see it.
    stop = true;
    for (auto& c : clients) c.join();
    EXPECT_GE(afterRestart, 4) << "the server did not reconnect: " << server.log();
    Client after(server.port());
    ExpectAllKept(after, acks, 2);
    EXPECT_EQ(after.Get("/health").json["status"], "ok");
}

TEST(FaultTest, WithThePrimaryGoneSubmissionsFailClearlyAndReadsGoOnFromTheReplica) {
    if (!PostgresServer::Available()) GTEST_SKIP() << "PostgreSQL's server programs are not in " << PostgresServer::BinDir();
    PostgresServer primary;
    const std::string url = primary.NewDatabase();
    // The base backup copies the whole cluster, including the database just created. The server is
    // declared after both clusters, so it is destroyed before them.
    PostgresServer replica(primary);
    // For a URL ending in /t1 this is "/t1", and substr(1) below drops the slash to give the
    // replica's URL the same database name.
    const std::string database = url.substr(url.rfind('/'));
    BoardProcess server(Args({"--postgres", url, "--postgres-read", replica.Url(database.substr(1))}));
    Client client(server.port());
    Player p = Register(client, "Rep");
    // Registered while the primary is still up, because registering is a write as well. The
    // refusal below then concerns the submission alone.
    Player later = Register(client, "Later");
    const std::string run = RunFile("choiwari.run");
    const std::int64_t score = HonestScore(run);
    Reply accepted = client.Post("/v1/boards/2/submissions", Submission(p, score, run, "a"), p.auth());
    ASSERT_EQ(accepted.status, 200) << accepted.body;
    // The replica catches up within moments.
    Reply top;
    // Streaming replication runs behind the commit, so an accepted score may not show at once. The
    // wait ends after 500 rounds of 10 ms, about 5 seconds, and the assertion below decides.
    for (int i = 0; i < 500; ++i) {
        top = client.Get("/v1/boards/2/top");
        if (top.status == 200 && top.json["entries"].size() == 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(top.json["entries"].size(), 1u) << top.body;

    // Returns once the primary is down, so the next submission cannot slip in during the shutdown.
    primary.Stop();
    Reply refused = client.Post("/v1/boards/2/submissions", Submission(later, score, run, "b"), later.auth());
    EXPECT_EQ(refused.status, 503) << refused.body;
    EXPECT_EQ(refused.json["error"], "storage unavailable") << refused.body;
    EXPECT_FALSE(refused.retryAfter.empty());
    Reply still = client.Get("/v1/boards/2/top");
    EXPECT_EQ(still.status, 200) << still.body;
    // Still one entry: the refused submission must not show on the board.
    EXPECT_EQ(still.json["entries"].size(), 1u);
    Reply health = client.Get("/health");
    EXPECT_EQ(health.status, 200) << "a server that can read stays in rotation";
    EXPECT_EQ(health.json["status"], "degraded");
    EXPECT_EQ(health.json["writes"], false);

    primary.Start();
    // The primary keeps its port over a stop and start, so the server's URL still holds. The key
    // is that of the refused attempt, which must not have been used up by the refusal.
    Reply again = client.Post("/v1/boards/2/submissions", Submission(later, score, run, "b"), later.auth());
    EXPECT_EQ(again.status, 200) << again.body;
}

// A small file system of its own, so that the disk can be filled.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& dir) : _dir(dir) {
        std::filesystem::create_directories(dir);
        // The mount is tried only as root. A failure is not thrown but kept in the flag, so the
        // test can skip.
        _mounted = geteuid() == 0 && mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=8m") == 0;
    }
    ~SmallDisk() {
        // A lazy unmount detaches the folder at once even if a file on it is still open, where a
        // plain one would fail as busy.
        if (_mounted) umount2(_dir.c_str(), MNT_DETACH);
    }
    bool mounted() const { return _mounted; }
    // Writes a file until the disk has no room left.
    void Fill() {
        std::FILE* f = std::fopen((_dir + "/filler").c_str(), "wb");
        const std::string block(4096, 'f');
        // Each block is flushed, since otherwise a write could succeed into the stdio buffer and
        // hide that the disk is full. At 8 MiB the loop ends after at most 2048 blocks of 4096
        // bytes, fewer with the server's data already there.
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
    }
    void Free() { std::filesystem::remove(_dir + "/filler"); }

private:
    std::string _dir;
    bool _mounted = false;
};

// The embedded store's process answers reads from its own copy of the
// listing, so a second process on the same folder would serve stale ranks and
// its writes would never reach the first one's copy: it must not start.
TEST(FaultTest, ASecondServerOnTheSameDataFolderIsRefusedAndTheFirstGoesOn) {
    const std::string dir = TempDir("twice");
    BoardProcess first(Args({"--data", dir + "/data"}), dir);
    Client client(first.port());
    Player p = Register(client, "First");
    try {
        // The constructor throws when the server does not come up. The second process gets a
        // working folder of its own, so the data folder is the only thing the two share.
        BoardProcess second(Args({"--data", dir + "/data"}), TempDir("twice-second"));
        ADD_FAILURE() << "a second server started on the same data folder, port " << second.port();
    } catch (const std::runtime_error& e) {
        // Other failures to start could throw the same type, so the text must show that the
        // folder's use was the reason.
        EXPECT_NE(std::string(e.what()).find("in use by another vornik-board"), std::string::npos) << e.what();
    }
    const std::string run = RunFile("choiwari.run");
    const std::int64_t score = HonestScore(run);
    // The refused start must leave the first server able to write as well as read.
    EXPECT_EQ(client.Post("/v1/boards/2/submissions", Submission(p, score, run, "a"), p.auth()).status, 200);
    EXPECT_EQ(client.Get("/v1/boards/2/top").json["entries"].size(), 1u);
    EXPECT_EQ(first.Stop(), 0);
    // Once the first has stopped, the folder is free again.
    BoardProcess again(Args({"--data", dir + "/data"}), TempDir("twice-again"));
    Client later(again.port());
    EXPECT_EQ(later.Get("/v1/boards/2/top").json["entries"].size(), 1u);
}

TEST(FaultTest, AFullDiskFailsSubmissionsClearlyWhileReadsGoOn) {
    const std::string dir = TempDir("full");
    // Declared before the server, so the server is gone by the time the destructor unmounts the
    // disk.
    SmallDisk disk(dir + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root (or CAP_SYS_ADMIN)";
    BoardProcess server(Args({"--data", dir + "/disk/data"}), dir);
    Client client(server.port());
    Player p = Register(client, "Full");
    Player later = Register(client, "Later");
    const std::string run = RunFile("choiwari.run");
    const std::int64_t score = HonestScore(run);
    ASSERT_EQ(client.Post("/v1/boards/2/submissions", Submission(p, score, run, "a"), p.auth()).status, 200);

    disk.Fill();
    Reply refused = client.Post("/v1/boards/2/submissions", Submission(later, score, run, "b"), later.auth());
    // A full disk answers 507, a database out of reach 503, so a client can tell the two apart.
    EXPECT_EQ(refused.status, 507) << refused.body;
    EXPECT_EQ(refused.json["error"], "storage full") << refused.body;
    EXPECT_EQ(client.Post("/v1/players", {{"name", "Nobody"}}).status, 507);
    Reply top = client.Get("/v1/boards/2/top");
    EXPECT_EQ(top.status, 200) << top.body;
    EXPECT_EQ(top.json["entries"].size(), 1u);
    EXPECT_EQ(client.Get("/v1/boards/2/players/" + p.id).json["entry"]["score"], score);

    disk.Free();
    // Same player and key as the refused attempt: once there is room, the retry must go through
    // without a restart of the server.
    Reply again = client.Post("/v1/boards/2/submissions", Submission(later, score, run, "b"), later.auth());
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(client.Get("/v1/boards/2/top").json["entries"].size(), 2u);
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
