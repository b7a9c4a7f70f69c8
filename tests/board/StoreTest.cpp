// The store's behaviour, the same on SQLite and on a real PostgreSQL server:
// exact ranks with ties, one best entry per player and period, paging,
// neighbours, idempotent submissions and migrations.
#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "board/BoardTestSupport.h"
#include "board/PostgresDatabase.h"
#include "board/SqlStore.h"
#include "board/SqliteDatabase.h"
#include "board/Tokens.h"

using namespace Vornik::Board;
using namespace BoardTest;

namespace {

// SqliteMemory: board reads answered from the listing in memory, as the
// server runs its embedded store; Sqlite: the same file read by statements.
enum class Backend { Sqlite, SqliteMemory, Postgres };

// Gives a store on a new, empty database, already migrated. Through where a test learns the file
// path or connection address, which it needs to open the same database a second time.
std::unique_ptr<Store> MakeStore(Backend backend, std::string* where = nullptr) {
    std::string url;
    std::unique_ptr<SqlDatabase> db;
    if (backend != Backend::Postgres) {
        url = TempDir("store") + "/board.db";
        db = std::make_unique<SqliteDatabase>(url);
    } else {
        url = PostgresServer::Shared().NewDatabase();
        db = std::make_unique<PostgresDatabase>(url);
    }
    if (where) *where = url;
    auto store = std::make_unique<SqlStore>(
        std::move(db), backend == Backend::SqliteMemory ? SqlStore::Reads::Memory : SqlStore::Reads::Database);
    store->Migrate();
    return store;
}

class StoreTest : public ::testing::TestWithParam<Backend> {
protected:
    // A skip returns from SetUp before the store is made, and GoogleTest then leaves out the test
    // body. No test therefore meets a null store when PostgreSQL is absent.
    void SetUp() override {
        if (GetParam() == Backend::Postgres && !PostgresServer::Available())
            GTEST_SKIP() << "PostgreSQL's server programs are not installed in " << PostgresServer::BinDir()
                         << " (Debian package postgresql)";
        store = MakeStore(GetParam());
    }

    // All players share the token "t" and the creation time 1, as these tests tell players apart
    // by id and name.
    std::string AddPlayer(const std::string& name) {
        const std::string id = Tokens::NewPlayerId();
        store->CreatePlayer({id, Tokens::Digest("t"), name, 1});
        return id;
    }
    // Time and periods come from the caller, so a test can put submissions in any order of time
    // and on any day or week without waiting for a clock.
    SubmitResult Submit(const std::string& player, std::int64_t score, std::int64_t at,
                        std::vector<std::string> periods = {"all"}, int board = 0, std::string key = {}) {
        // Without a key of its own a submission gets the next number, k1, k2 and so on, and counts
        // as new. A test of retries passes the key itself.
        if (key.empty()) key = "k" + std::to_string(++keys);
        return store->Submit({player, board, score, 1, "run-" + std::to_string(score), key, at, std::move(periods)});
    }

    std::unique_ptr<Store> store;
    int keys = 0;
};

std::vector<std::int64_t> Ranks(const std::vector<Entry>& entries) {
    std::vector<std::int64_t> ranks;
    for (const Entry& e : entries) ranks.push_back(e.rank);
    return ranks;
}

TEST_P(StoreTest, EqualScoresShareARankAndTheEarlierSubmissionIsListedFirst) {
    const std::string a = AddPlayer("a"), b = AddPlayer("b"), c = AddPlayer("c"), d = AddPlayer("d");
    Submit(a, 500, 10);
    // Sent before b's equal score but stamped later, 30 against 20. The listing must go by the
    // time stamp and not by the order in which the calls arrived.
    Submit(c, 300, 30);
    Submit(b, 300, 20);
    Submit(d, 100, 40);
    std::vector<Entry> top = store->Top(0, "all", 10, std::nullopt);
    ASSERT_EQ(top.size(), 4u);
    // A rank is one plus the number of strictly higher scores. For 500, 300, 300, 100 that gives
    // 1, 2, 2 and 4: the tie uses up rank 3.
    EXPECT_EQ(Ranks(top), (std::vector<std::int64_t>{1, 2, 2, 4}));
    EXPECT_EQ(top[1].player, b) << "b submitted 300 before c";
    EXPECT_EQ(top[2].player, c);
    EXPECT_EQ(top[0].name, "a");
    EXPECT_EQ(store->RankOf(0, "all", 300), 2);
    // The score asked about need not be on the board. Only 500 beats 301, which gives 2. Three
    // scores beat 299, which gives 4, and all four beat 0, which gives 5.
    EXPECT_EQ(store->RankOf(0, "all", 301), 2);
    EXPECT_EQ(store->RankOf(0, "all", 299), 4);
    EXPECT_EQ(store->RankOf(0, "all", 1000), 1);
    EXPECT_EQ(store->RankOf(0, "all", 0), 5);
}

TEST_P(StoreTest, APlayerHoldsOneEntryPerBoardAndPeriodTheirBest) {
    const std::string a = AddPlayer("a"), b = AddPlayer("b");
    Submit(b, 400, 1);
    // The ranks in the answer follow the order of the periods passed in: index 0 is "all" and
    // index 1 the week. In "all" b's 400 stands above a's 200, but b never submitted for the week.
    SubmitResult first = Submit(a, 200, 2, {"all", "2026-W52", "2026-12-25"});
    EXPECT_EQ(first.ranks[0].rank, 2);
    EXPECT_EQ(first.ranks[1].rank, 1) << "alone on this week's board";
    SubmitResult lower = Submit(a, 100, 3, {"all", "2026-W52", "2026-12-25"});
    EXPECT_EQ(lower.ranks[0].best, 200) << "a lower score leaves the best";
    SubmitResult equal = Submit(a, 200, 4, {"all"});
    EXPECT_EQ(equal.ranks[0].best, 200);
    // The same week but the next day. The week's best has to rise to 900 while the entry of the
    // 25th stays at 200, which the reads by period below tell apart.
    SubmitResult higher = Submit(a, 900, 5, {"all", "2026-W52", "2026-12-26"});
    EXPECT_EQ(higher.ranks[0].rank, 1);
    std::vector<Entry> top = store->Top(0, "all", 10, std::nullopt);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].player, a);
    EXPECT_EQ(top[0].score, 900);
    EXPECT_EQ(top[0].at, 5);
    EXPECT_EQ(top[1].rank, 2);
    // Days and weeks stay apart and stay readable.
    EXPECT_EQ(store->Top(0, "2026-12-25", 10, std::nullopt).at(0).score, 200);
    EXPECT_EQ(store->Top(0, "2026-12-26", 10, std::nullopt).at(0).score, 900);
    EXPECT_EQ(store->Top(0, "2026-W52", 10, std::nullopt).size(), 1u);
    EXPECT_TRUE(store->Top(1, "all", 10, std::nullopt).empty()) << "other boards are untouched";
    // The equal score kept the earlier entry's time: it ranks as first among equals.
    const std::string c = AddPlayer("c");
    Submit(c, 900, 4);
    EXPECT_EQ(store->Top(0, "all", 10, std::nullopt).at(0).player, c) << "c's 900 came at 4, before a's at 5";
}

// Many players with many ties and scores across bucket edges, checked
// against ranks counted the slow way; the pages must cover the listing once.
TEST_P(StoreTest, PagesAndNeighboursMatchRanksCountedOneByOne) {
    // The fixed seed gives the same sequence of scores on every run, so a failure can be repeated.
    std::mt19937_64 random(42);
    // Values on and next to powers of two, such as 1023, 1024 and 1025, and one above 2 to the
    // 30th. A rank counted by buckets would go wrong first where a score changes bucket.
    const std::vector<std::int64_t> interesting = {0, 1, 1023, 1024, 1025, 1048575, 1048576, (1LL << 30) + 5, 7};
    std::map<std::string, std::int64_t> best;
    std::vector<std::string> players;
    for (int i = 0; i < 120; ++i) players.push_back(AddPlayer("p" + std::to_string(i)));
    for (int i = 0; i < 300; ++i) {
        const std::string& p = players[random() % players.size()];
        std::int64_t score = random() % 3 == 0 ? interesting[random() % interesting.size()]
                                               : static_cast<std::int64_t>(random() % 3000);
        Submit(p, score, i + 1);
        // The -1 lies below any score, so a first score of 0 is still recorded. The right side is
        // evaluated before best[p] on the left creates the element, so count still sees a new
        // player as missing.
        best[p] = std::max(best.count(p) ? best[p] : -1, score);
    }
    // Counts the players whose best is strictly higher, so equal scores get the same rank. It is
    // slow but plain enough to serve as the reference.
    auto expectedRank = [&](std::int64_t score) {
        std::int64_t above = 0;
        for (const auto& [p, s] : best) above += s > score;
        return above + 1;
    };
    std::vector<Entry> listing;
    std::optional<Cursor> after;
    // Each page starts after the last entry of the one before, named by score, time and player
    // together, because a score alone would be ambiguous among ties. A page with fewer than 7
    // entries ends the loop. If the listing divides evenly by 7, that is an empty last page.
    for (;;) {
        std::vector<Entry> page = store->Top(0, "all", 7, after);
        listing.insert(listing.end(), page.begin(), page.end());
        if (page.size() < 7) break;
        after = Cursor{page.back().score, page.back().at, page.back().player};
    }
    // Compared with best and not with players, since the random choice may leave a player without
    // a submission.
    ASSERT_EQ(listing.size(), best.size());
    for (std::size_t i = 0; i < listing.size(); ++i) {
        EXPECT_EQ(listing[i].score, best[listing[i].player]);
        EXPECT_EQ(listing[i].rank, expectedRank(listing[i].score)) << "at " << i;
        if (i > 0) {
            EXPECT_TRUE(listing[i - 1].score > listing[i].score ||
                        (listing[i - 1].score == listing[i].score && listing[i - 1].at <= listing[i].at));
        }
    }
    // The places where a side can run short: the first has nobody above, the fourth exactly three,
    // the last nobody below. The middle one has both sides full.
    for (std::size_t i : {std::size_t{0}, std::size_t{3}, listing.size() / 2, listing.size() - 1}) {
        Neighbourhood around = store->Around(0, "all", listing[i].player, 3);
        ASSERT_TRUE(around.entry);
        EXPECT_EQ(around.entry->rank, listing[i].rank);
        EXPECT_EQ(around.above.size(), std::min<std::size_t>(3, i));
        EXPECT_EQ(around.below.size(), std::min<std::size_t>(3, listing.size() - 1 - i));
        // The list above keeps the board's order, best first, so its last element is the direct
        // neighbour. For i = 3 with three above, above[0] is listing[0] and above[2] is
        // listing[2].
        for (std::size_t j = 0; j < around.above.size(); ++j) {
            EXPECT_EQ(around.above[j].player, listing[i - around.above.size() + j].player);
            EXPECT_EQ(around.above[j].rank, listing[i - around.above.size() + j].rank);
        }
        for (std::size_t j = 0; j < around.below.size(); ++j) EXPECT_EQ(around.below[j].rank, listing[i + 1 + j].rank);
    }
    EXPECT_FALSE(store->Around(0, "all", Tokens::NewPlayerId(), 3).entry) << "a player without an entry";
}

TEST_P(StoreTest, ARetriedSubmissionCountsOnceAndGetsTheFirstAnswer) {
    const std::string a = AddPlayer("a");
    SubmitResult first = Submit(a, 300, 1, {"all"}, 0, "same-key");
    // The score differs on purpose. The key alone decides that this is a retry, so the 900 is
    // dropped and the answer repeats the 300 of the first.
    SubmitResult again = Submit(a, 900, 2, {"all"}, 0, "same-key");
    EXPECT_FALSE(first.replayed);
    EXPECT_TRUE(again.replayed);
    EXPECT_EQ(again.run, first.run);
    EXPECT_EQ(again.score, 300);
    EXPECT_EQ(store->Top(0, "all", 10, std::nullopt).at(0).score, 300);
    auto found = store->FindSubmission(a, "same-key");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ranks.at(0).rank, 1);
    EXPECT_FALSE(store->FindSubmission(a, "other"));
    // Keys belong to their player.
    const std::string b = AddPlayer("b");
    EXPECT_FALSE(Submit(b, 100, 3, {"all"}, 0, "same-key").replayed);
}

// Submissions from many threads at once (committed together where the
// store batches them): each lands exactly once with the rank it was told,
// and one that fails (its player is unknown) takes none of the others down.
TEST_P(StoreTest, ConcurrentSubmissionsAllLandAndAFailingOneTakesNoneDown) {
    // That makes 180 submissions that must land and 180 that must fail, mixed so that a batch can
    // hold both kinds.
    constexpr int kThreads = 12, kEach = 15;
    std::vector<std::string> players;
    for (int t = 0; t < kThreads; ++t) players.push_back(AddPlayer("c" + std::to_string(t)));
    // Sized before the threads start, and each thread appends to its own element, so no lock is
    // needed.
    std::vector<std::vector<SubmitResult>> results(kThreads);
    std::atomic<int> failures{0}, wrongFailures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Distinct scores, rising per player, so each one is a new best.
                const std::int64_t score = 1000 + i * kThreads + t;
                // Keys k0 to k14 are the same in all threads and stay apart by player. The score
                // doubles as the time stamp: round 1 of thread 2 gives 1000 + 12 + 2 = 1014.
                results[t].push_back(store->Submit({players[t], 0, score, 1, "r", "k" + std::to_string(i), score, {"all"}}));
                try {
                    // A new id that was never stored as a player. The store has to report this as
                    // a conflict, and a StoreError of another kind goes to the second counter.
                    store->Submit({Tokens::NewPlayerId(), 0, 5, 1, "r", "bad" + std::to_string(i), 1, {"all"}});
                } catch (const StoreError& e) {
                    ++(e.kind() == StoreError::Kind::Conflict ? failures : wrongFailures);
                }
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, kThreads * kEach);
    EXPECT_EQ(wrongFailures, 0);
    // A set drops duplicates, so it reaches 180 only if no two submissions were given the same run
    // number.
    std::set<std::int64_t> runs;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i) {
            const SubmitResult& r = results[t][i];
            EXPECT_FALSE(r.replayed);
            runs.insert(r.run);
            // Told its rank among everything committed before it: never
            // better than its place once all are in.
            const std::int64_t score = 1000 + i * kThreads + t;
            EXPECT_GE(r.ranks.at(0).rank, 1);
            // A player holds one entry, so at most twelve stand on the board at any moment and no
            // rank can be worse than 12.
            EXPECT_LE(r.ranks.at(0).rank, kThreads);
            EXPECT_EQ(r.ranks.at(0).best, score);
        }
    EXPECT_EQ(runs.size(), static_cast<std::size_t>(kThreads * kEach)) << "every submission stored once";
    std::vector<Entry> top = store->Top(0, "all", 100, std::nullopt);
    ASSERT_EQ(top.size(), static_cast<std::size_t>(kThreads)) << "the failed ones left no entry";
    for (int t = 0; t < kThreads; ++t) {
        // The last round decides the final order. Thread 11 ends with 1000 + 14 * 12 + 11 = 1179
        // at rank 1 and thread 0 with 1168 at rank 12, still above the 1167 that was the highest
        // of the round before.
        EXPECT_EQ(top[t].player, players[kThreads - 1 - t]);
        EXPECT_EQ(top[t].score, 1000 + (kEach - 1) * kThreads + (kThreads - 1 - t));
        EXPECT_EQ(top[t].rank, t + 1);
    }
}

TEST_P(StoreTest, RunsPlayersAndRenamesAreKept) {
    const std::string a = AddPlayer("old");
    // The length must be given, because the text starts with a zero byte and would otherwise be
    // taken as empty. Eight counts the closing zero too, so the data has a zero at both ends, and
    // the 0xff is not valid UTF-8.
    const std::string bytes("\0\x01\xff run", 8);
    SubmitResult r = store->Submit({a, 2, 77, 1, bytes, "k", 5, {"all"}});
    auto run = store->Run(r.run);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->data, bytes) << "binary data survives";
    EXPECT_EQ(run->board, 2);
    EXPECT_EQ(run->score, 77);
    EXPECT_EQ(run->player, a);
    EXPECT_FALSE(store->Run(r.run + 100));
    EXPECT_TRUE(store->Rename(a, "new"));
    EXPECT_FALSE(store->Rename(Tokens::NewPlayerId(), "x"));
    EXPECT_EQ(store->FindPlayer(a)->name, "new");
    EXPECT_EQ(store->FindPlayer(a)->tokenHash, Tokens::Digest("t"));
    // The entry was made under the old name, so a board has to show the player's present name and
    // not the one at the time of submission.
    EXPECT_EQ(store->Top(2, "all", 1, std::nullopt).at(0).name, "new");
    EXPECT_THROW(store->CreatePlayer({a, "x", "dup", 1}), StoreError);
}

TEST_P(StoreTest, MigrationsRunOnceAndANewerSchemaIsRefused) {
    std::string where;
    auto first = MakeStore(GetParam(), &where);
    const std::string a = Tokens::NewPlayerId();
    first->CreatePlayer({a, "h", "a", 1});
    // Closes the first store before the same database is opened again, so what is found afterwards
    // was really kept there.
    first.reset();
    // Opens the existing database without migrating it, unlike MakeStore, so that the test itself
    // decides when Migrate runs and can watch it fail.
    auto open = [&]() -> std::unique_ptr<SqlStore> {
        if (GetParam() != Backend::Postgres) return std::make_unique<SqlStore>(std::make_unique<SqliteDatabase>(where));
        return std::make_unique<SqlStore>(std::make_unique<PostgresDatabase>(where));
    };
    auto second = open();
    second->Migrate();
    EXPECT_EQ(second->SchemaVersion(), SqlStore::LatestVersion());
    EXPECT_TRUE(second->FindPlayer(a)) << "migrating again keeps the data";
    // A database from a later server version is left alone.
    {
        std::unique_ptr<SqlDatabase> db;
        if (GetParam() != Backend::Postgres) db = std::make_unique<SqliteDatabase>(where);
        else db = std::make_unique<PostgresDatabase>(where);
        // Writes below the store, straight into its version table, as the store offers no way here
        // to claim a schema it does not know. The block closes this connection before the third
        // store opens.
        db->Write([](SqlConnection& c) { c.Exec("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t{99}}); });
    }
    auto third = open();
    EXPECT_THROW(third->Migrate(), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values(Backend::Sqlite, Backend::SqliteMemory, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& p) {
                             // These names become the last part of the test names, so a failure
                             // shows its backend instead of a bare index.
                             switch (p.param) {
                                 case Backend::Sqlite: return "Sqlite";
                                 case Backend::SqliteMemory: return "SqliteMemory";
                                 default: return "Postgres";
                             }
                         });

// Everything a board read answers from memory, compared with what the
// statements read from the same file: the whole listing page by page, the
// neighbours of every player and ranks of scores around every entry.
void ExpectSameReads(Store& memory, Store& file, const std::vector<std::string>& players,
                     const std::vector<std::string>& periods) {
    auto same = [](const Entry& a, const Entry& b) {
        return a.rank == b.rank && a.player == b.player && a.name == b.name && a.score == b.score && a.at == b.at &&
               a.run == b.run;
    };
    auto sameAll = [&](const std::vector<Entry>& a, const std::vector<Entry>& b) {
        // The sizes are compared first because std::equal, given no end for b, reads as many
        // elements from it as a has.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
    };
    for (const std::string& period : periods) {
        std::optional<Cursor> after;
        for (;;) {
            // The cursor is taken from the memory store's page and used for both stores. They have
            // just been found equal, so both go on from the same place.
            std::vector<Entry> page = memory.Top(0, period, 9, after);
            ASSERT_TRUE(sameAll(page, file.Top(0, period, 9, after))) << period;
            if (page.size() < 9) break;
            after = Cursor{page.back().score, page.back().at, page.back().player};
            // Tries one below, the same and one above the last score of each full page, so the
            // comparison covers a score that is on the board and ones that may fall between
            // entries.
            for (std::int64_t score : {page.back().score - 1, page.back().score, page.back().score + 1})
                ASSERT_EQ(memory.RankOf(0, period, score), file.RankOf(0, period, score)) << period << " " << score;
        }
        for (const std::string& player : players) {
            Neighbourhood m = memory.Around(0, period, player, 4), f = file.Around(0, period, player, 4);
            ASSERT_EQ(m.entry.has_value(), f.entry.has_value());
            // Having no entry in either store is agreement too, for example a player who never
            // submitted in that week.
            if (!m.entry) continue;
            ASSERT_TRUE(same(*m.entry, *f.entry));
            ASSERT_TRUE(sameAll(m.above, f.above)) << period;
            ASSERT_TRUE(sameAll(m.below, f.below)) << period;
        }
    }
}

// The listing in memory follows every committed write after it was first
// read (submissions, new players, renames, a failed write that changes
// nothing) and is read back whole from the file by a store opened again.
TEST(StandingsTest, MemoryReadsMatchTheFileThroughWritesAndARestart) {
    const std::string path = TempDir("standings") + "/board.db";
    auto memory = std::make_unique<SqlStore>(std::make_unique<SqliteDatabase>(path), SqlStore::Reads::Memory);
    memory->Migrate();
    // A second store on the same file while the first is still open. It does not migrate, so the
    // memory store has to have made the tables by now. It sees writes once they are committed.
    SqlStore file(std::make_unique<SqliteDatabase>(path));
    const std::vector<std::string> periods = {"all", "2026-W52"};
    std::vector<std::string> players;
    for (int i = 0; i < 40; ++i) {
        players.push_back(Tokens::NewPlayerId());
        memory->CreatePlayer({players.back(), "h", "p" + std::to_string(i), 1});
    }
    // Loads the listing while it is still empty. From here on it is no longer enough to read the
    // file once: the writes below have to reach the loaded listing.
    EXPECT_TRUE(memory->Top(0, "all", 10, std::nullopt).empty()) << "read before any entry: loaded empty";
    std::mt19937_64 random(9);
    for (int i = 0; i < 400; ++i) {
        const std::string& p = players[random() % players.size()];
        // Few distinct scores and times: many ties, equal scores at equal times.
        const std::int64_t score = static_cast<std::int64_t>(random() % 40) * 100;
        memory->Submit({p, 0, score, 1, "r", "k" + std::to_string(i), static_cast<std::int64_t>(random() % 50),
                        i % 3 == 0 ? periods : std::vector<std::string>{"all"}});
        // Renames after submissions 0, 97, 194, 291 and 388, because the names shown in the
        // listing must follow as well.
        if (i % 97 == 0) {
            EXPECT_TRUE(memory->Rename(p, "r" + std::to_string(i)));
        }
        if (i % 50 == 0) {
            players.push_back(Tokens::NewPlayerId());  // a player added after the first read
            memory->CreatePlayer({players.back(), "h", "late" + std::to_string(i), 1});
            // The score of 99999 is far above the highest possible 3900. If the failed write had
            // reached the memory listing, it would stand at the top and the comparison on the next
            // line would fail.
            EXPECT_THROW(memory->Submit({Tokens::NewPlayerId(), 0, 99999, 1, "r", "bad", 1, {"all"}}), StoreError);
            ExpectSameReads(*memory, file, players, periods);
        }
    }
    ExpectSameReads(*memory, file, players, periods);
    EXPECT_EQ(memory->Top(0, "all", 1, std::nullopt).at(0).rank, 1);
    // Lets go of the listing in memory, so the store opened next has to build its own from the
    // file.
    memory.reset();
    SqlStore reopened(std::make_unique<SqliteDatabase>(path), SqlStore::Reads::Memory);
    reopened.Migrate();
    ExpectSameReads(reopened, file, players, periods);
}

}  // namespace
