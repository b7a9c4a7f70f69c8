#include "board/SqlStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "board/RankBuckets.h"
#include "board/Standings.h"

namespace Vornik::Board {

namespace {

using Json = nlohmann::json;

// Each migration is the list of statements that takes the schema from the
// previous version to its own; the two dialects differ only in types.
struct Migration {
    std::vector<std::string> sqlite;
    std::vector<std::string> postgres;
};

const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> migrations = {
        // 1: players, runs, entries, the rank counts and the idempotency keys.
        {{
             "CREATE TABLE players (id TEXT PRIMARY KEY, token_hash BLOB NOT NULL, name TEXT NOT NULL,"
             " created_at INTEGER NOT NULL)",
             "CREATE TABLE runs (id INTEGER PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id),"
             " board INTEGER NOT NULL, score INTEGER NOT NULL, version INTEGER NOT NULL, data BLOB NOT NULL,"
             " submitted_at INTEGER NOT NULL)",
             "CREATE TABLE entries (board INTEGER NOT NULL, period TEXT NOT NULL, player TEXT NOT NULL,"
             " nscore INTEGER NOT NULL, at INTEGER NOT NULL, run INTEGER NOT NULL,"
             " PRIMARY KEY (board, period, player)) WITHOUT ROWID",
             "CREATE INDEX entries_order ON entries (board, period, nscore, at, player)",
             "CREATE TABLE rank_counts (board INTEGER NOT NULL, period TEXT NOT NULL, level INTEGER NOT NULL,"
             " bucket INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY KEY (board, period, level, bucket)) WITHOUT ROWID",
             "CREATE TABLE submissions (player TEXT NOT NULL, key TEXT NOT NULL, result TEXT NOT NULL,"
             " PRIMARY KEY (player, key)) WITHOUT ROWID",
         },
         {
             "CREATE TABLE players (id TEXT PRIMARY KEY, token_hash BYTEA NOT NULL, name TEXT NOT NULL,"
             " created_at BIGINT NOT NULL)",
             "CREATE TABLE runs (id BIGSERIAL PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id),"
             " board INTEGER NOT NULL, score BIGINT NOT NULL, version INTEGER NOT NULL, data BYTEA NOT NULL,"
             " submitted_at BIGINT NOT NULL)",
             "CREATE TABLE entries (board INTEGER NOT NULL, period TEXT NOT NULL, player TEXT NOT NULL,"
             " nscore BIGINT NOT NULL, at BIGINT NOT NULL, run BIGINT NOT NULL,"
             " PRIMARY KEY (board, period, player))",
             "CREATE INDEX entries_order ON entries (board, period, nscore, at, player)",
             "CREATE TABLE rank_counts (board INTEGER NOT NULL, period TEXT NOT NULL, level INTEGER NOT NULL,"
             " bucket BIGINT NOT NULL, n BIGINT NOT NULL, PRIMARY KEY (board, period, level, bucket))",
             "CREATE TABLE submissions (player TEXT NOT NULL, key TEXT NOT NULL, result TEXT NOT NULL,"
             " PRIMARY KEY (player, key))",
         }},
        // 2: the listing's index carries the entry's run too, so pages and
        // neighbours are read from the index alone, without a lookup per row.
        {{
             "CREATE INDEX entries_listing ON entries (board, period, nscore, at, player, run)",
             "DROP INDEX entries_order",
         },
         {
             "CREATE INDEX entries_listing ON entries (board, period, nscore, at, player) INCLUDE (run)",
             "DROP INDEX entries_order",
         }},
    };
    return migrations;
}

std::string ResultJson(const SubmitResult& result) {
    Json ranks = Json::array();
    for (const PeriodRank& r : result.ranks) ranks.push_back({{"period", r.period}, {"rank", r.rank}, {"best", r.best}});
    return Json{{"run", result.run}, {"board", result.board}, {"score", result.score}, {"ranks", ranks}}.dump();
}

SubmitResult ParseResult(const std::string& text) {
    Json json = Json::parse(text);
    SubmitResult result;
    result.replayed = true;
    result.run = json.at("run");
    result.board = json.at("board");
    result.score = json.at("score");
    for (const Json& r : json.at("ranks")) result.ranks.push_back({r.at("period"), r.at("rank"), r.at("best")});
    return result;
}

std::int64_t RankIn(SqlConnection& c, int board, const std::string& period, std::int64_t score) {
    // One scalar subquery per level, each a seek on the primary key and a
    // walk over at most 512 count rows. (One WHERE with the ranges joined
    // by OR is planned by SQLite as a scan of every count row of the board.)
    const auto ranges = RankBuckets::Above(score);
    if (ranges.empty()) return 1;
    std::string sql = "SELECT 0";
    std::vector<SqlValue> values = {std::int64_t{board}, period};
    auto sum = [&](int level, std::int64_t first, std::int64_t last) {
        const int p = static_cast<int>(values.size()) + 1;
        values.insert(values.end(), {std::int64_t{level}, first, last});
        return "(SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND period = $2 AND level = $" +
               std::to_string(p) + " AND bucket BETWEEN $" + std::to_string(p + 1) + " AND $" + std::to_string(p + 2) + ")";
    };
    for (const RankBuckets::Range& range : ranges) {
        // Below the top level a range is the rest of one bucket of the level
        // above; when the part of that bucket up to the score is the shorter
        // walk, the range's count is the bucket's count less that part.
        if (range.level + 1 < RankBuckets::kLevels) {
            const std::int64_t parent = RankBuckets::BucketOf(score, range.level + 1);
            const std::int64_t parentFirst = parent << RankBuckets::kBits;
            const std::int64_t own = RankBuckets::BucketOf(score, range.level);
            if (own - parentFirst + 1 < range.lastBucket - range.firstBucket + 1) {
                sql += " + " + sum(range.level + 1, parent, parent);
                sql += " - " + sum(range.level, parentFirst, own);
                continue;
            }
        }
        sql += " + " + sum(range.level, range.firstBucket, range.lastBucket);
    }
    return 1 + c.Exec(sql, values).Int(0, 0);
}

// The rank a score has, as SQL: 1 + the count rows above it (RankBuckets),
// level by level, each the shorter walk (as in RankIn). `score` is an
// expression of this module's own making, never outside text; the board and
// period are $1 and $2.
std::string RankSql(const std::string& score) {
    const std::string s = "CAST(" + score + " AS BIGINT)";
    auto shifted = [&](int level) { return "(" + s + " >> " + std::to_string(RankBuckets::kBits * level) + ")"; };
    auto sum = [](int level, const std::string& first, const std::string& last) {
        return "(SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND period = $2 AND level = " +
               std::to_string(level) + " AND bucket BETWEEN " + first + " AND " + last + ")";
    };
    const std::string bits = std::to_string(RankBuckets::kBits);
    std::string sql = "(1";
    for (int level = 0; level < RankBuckets::kLevels; ++level) {
        const std::string own = shifted(level);
        if (level + 1 == RankBuckets::kLevels) {
            sql += " + " + sum(level, "(" + own + " + 1)", "9223372036854775807");
            break;
        }
        const std::string parent = shifted(level + 1);
        const std::string parentFirst = "(" + parent + " << " + bits + ")";
        const std::string last = "(((" + parent + " + 1) << " + bits + ") - 1)";
        sql += " + CASE WHEN (" + own + " - " + parentFirst + " + 1) < (" + last + " - " + own + ") THEN " +
               sum(level + 1, parent, parent) + " - " + sum(level, parentFirst, own) + " ELSE " +
               sum(level, "(" + own + " + 1)", last) + " END";
    }
    return sql + ")";
}

// A stretch of the listing in one statement: the rows of the CTE `stretch`
// (player, nscore, at, run) with their names, and beside each the rank of
// the stretch's first score and how many entries hold that score. Names
// are looked up row by row: a plan made for any limit would otherwise
// join the stretch to every player.
std::string StretchSql(const std::string& with) {
    return "WITH " + with +
           ", first AS MATERIALIZED (SELECT " + RankSql("f.s") +
           " AS rank, (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND period = $2 AND level = 0"
           " AND bucket = f.s) AS same FROM (SELECT -MIN(nscore) AS s FROM stretch) f)"
           " SELECT s.player, (SELECT name FROM players WHERE id = s.player), s.nscore, s.at, s.run, first.rank,"
           " first.same FROM stretch s CROSS JOIN first ORDER BY s.nscore, s.at, s.player";
}

// The entries of a stretch, ranked from its first rank: ties share it, and
// the first of each lower score is ranked past the first score's entries
// (all of them, those before the stretch too) and the stretch's entries
// between.
std::vector<Entry> StretchOf(const SqlRows& rows) {
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    std::size_t firstScore = 0;  // entries of the stretch with its first score
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Entry e{0, rows.Text(i, 0), rows.Text(i, 1), -rows.Int(i, 2), rows.Int(i, 3), rows.Int(i, 4)};
        if (i == 0 || e.score == entries[0].score) {
            e.rank = rows.Int(i, 5);
            ++firstScore;
        } else if (e.score == entries.back().score) {
            e.rank = entries.back().rank;
        } else {
            e.rank = rows.Int(i, 5) + rows.Int(i, 6) + static_cast<std::int64_t>(i - firstScore);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// Rows read a page at a time, in one snapshot, by the order of an index.
constexpr std::int64_t kLoadPage = 10000;

}  // namespace

SqlStore::SqlStore(std::unique_ptr<SqlDatabase> database, Reads reads) : _db(std::move(database)) {
    if (reads != Reads::Memory) return;
    auto players = [this](const std::function<void(const std::string&, const std::string&)>& each) {
        _db->Read([&](SqlConnection& c) {
            std::string last;
            for (;;) {
                SqlRows rows = c.Exec("SELECT id, name FROM players WHERE id > $1 ORDER BY id LIMIT $2", {last, kLoadPage});
                for (std::size_t i = 0; i < rows.size(); ++i) each(rows.Text(i, 0), rows.Text(i, 1));
                if (static_cast<std::int64_t>(rows.size()) < kLoadPage) return;
                last = rows.Text(rows.size() - 1, 0);
            }
        });
    };
    auto rows = [this](int board, const std::string& period) {
        std::vector<Standings::Row> all;
        _db->Read([&](SqlConnection& c) {
            all.clear();
            SqlRows page = c.Exec("SELECT player, nscore, at, run FROM entries WHERE board = $1 AND period = $2"
                                  " ORDER BY nscore, at, player LIMIT $3",
                                  {std::int64_t{board}, period, kLoadPage});
            for (;;) {
                for (std::size_t i = 0; i < page.size(); ++i)
                    all.push_back({page.Text(i, 0), -page.Int(i, 1), page.Int(i, 2), page.Int(i, 3)});
                if (static_cast<std::int64_t>(page.size()) < kLoadPage) return;
                const Standings::Row& last = all.back();
                page = c.Exec("SELECT player, nscore, at, run FROM entries WHERE board = $1 AND period = $2"
                              " AND (nscore, at, player) > ($3, $4, $5) ORDER BY nscore, at, player LIMIT $6",
                              {std::int64_t{board}, period, -last.score, last.at, last.player, kLoadPage});
            }
        });
        return all;
    };
    _standings = std::make_unique<Standings>(players, rows);
}

SqlStore::~SqlStore() = default;

int SqlStore::LatestVersion() { return static_cast<int>(Migrations().size()); }

void SqlStore::Migrate() {
    const bool postgres = _db->dialect() == SqlDatabase::Dialect::Postgres;
    _db->Write([&](SqlConnection& c) {
        // Several servers may start at once on one database: one migrates,
        // the others wait and then find nothing left to do.
        if (postgres) c.Exec("SELECT pg_advisory_xact_lock(7261001)", {});
        c.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", {});
        const int current = static_cast<int>(c.Exec("SELECT COALESCE(MAX(version), 0) FROM schema_version", {}).Int(0, 0));
        if (current > LatestVersion())
            throw std::runtime_error("the database has schema version " + std::to_string(current) +
                                     ", newer than this server's " + std::to_string(LatestVersion()));
        for (int version = current + 1; version <= LatestVersion(); ++version) {
            const Migration& m = Migrations()[version - 1];
            for (const std::string& sql : postgres ? m.postgres : m.sqlite) c.Exec(sql, {});
            c.Exec("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t{version}});
        }
    });
}

int SqlStore::SchemaVersion() {
    int version = 0;
    _db->Read([&](SqlConnection& c) {
        version = static_cast<int>(c.Exec("SELECT COALESCE(MAX(version), 0) FROM schema_version", {}).Int(0, 0));
    });
    return version;
}

void SqlStore::CreatePlayer(const PlayerRecord& player) {
    _db->Write([&](SqlConnection& c) {
        c.Exec("INSERT INTO players (id, token_hash, name, created_at) VALUES ($1, $2, $3, $4)",
               {player.id, SqlBlob{player.tokenHash}, player.name, player.createdAt});
    });
    if (_standings) _standings->PlayerAdded(player.id, player.name);
}

std::optional<PlayerRecord> SqlStore::FindPlayer(const std::string& id) {
    std::optional<PlayerRecord> found;
    _db->Read([&](SqlConnection& c) {
        SqlRows rows = c.Exec("SELECT id, token_hash, name, created_at FROM players WHERE id = $1", {id});
        if (!rows.empty()) found = PlayerRecord{rows.Text(0, 0), rows.Text(0, 1), rows.Text(0, 2), rows.Int(0, 3)};
    });
    return found;
}

bool SqlStore::Rename(const std::string& id, const std::string& name) {
    bool renamed = false;
    std::unique_lock<std::mutex> inOrder;
    if (_standings) inOrder = std::unique_lock(_renameMutex);
    _db->Write([&](SqlConnection& c) {
        renamed = c.Exec("UPDATE players SET name = $2 WHERE id = $1", {id, name}).affected() == 1;
    });
    if (renamed && _standings) _standings->PlayerRenamed(id, name);
    return renamed;
}

std::optional<SubmitResult> SqlStore::FindSubmission(const std::string& player, const std::string& key) {
    std::optional<SubmitResult> found;
    _db->Read([&](SqlConnection& c) {
        SqlRows rows = c.Exec("SELECT result FROM submissions WHERE player = $1 AND key = $2", {player, key});
        if (!rows.empty()) found = ParseResult(rows.Text(0, 0));
    });
    return found;
}

SubmitResult SqlStore::Submit(const Submission& s) {
    if (s.score < 0 || s.score > RankBuckets::kMaxScore) throw std::invalid_argument("score out of range");
    const bool postgres = _db->dialect() == SqlDatabase::Dialect::Postgres;
    const std::string forUpdate = postgres ? " FOR UPDATE" : "";
    SubmitResult result;
    struct Raised {
        std::string period;
        std::int64_t at, run;
    };
    std::vector<Raised> raised;  // the entries this submission raised, once committed
    _db->Write([&](SqlConnection& c) {
        result = {};
        raised.clear();
        // Claiming the key first makes a concurrent retry of the same
        // submission wait for this one and then see its outcome.
        if (c.Exec("INSERT INTO submissions (player, key, result) VALUES ($1, $2, '') ON CONFLICT DO NOTHING",
                   {s.player, s.key})
                .affected() == 0) {
            result = ParseResult(
                c.Exec("SELECT result FROM submissions WHERE player = $1 AND key = $2", {s.player, s.key}).Text(0, 0));
            return;
        }
        result.board = s.board;
        result.score = s.score;
        result.run = c.Exec("INSERT INTO runs (player, board, score, version, data, submitted_at)"
                            " VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
                            {s.player, std::int64_t{s.board}, s.score, std::int64_t{s.version}, SqlBlob{s.run}, s.at})
                         .Int(0, 0);
        std::map<std::string, RankBuckets::Deltas> deltas;
        std::vector<std::int64_t> bests;
        for (const std::string& period : s.periods) {
            const std::vector<SqlValue> key = {std::int64_t{s.board}, period, s.player};
            SqlRows old = c.Exec("SELECT nscore FROM entries WHERE board = $1 AND period = $2 AND player = $3" + forUpdate, key);
            if (old.empty() && c.Exec("INSERT INTO entries (board, period, player, nscore, at, run) VALUES ($1, $2, $3, $4, $5, $6)"
                                      " ON CONFLICT DO NOTHING",
                                      {std::int64_t{s.board}, period, s.player, -s.score, s.at, result.run})
                                   .affected() == 1) {
                RankBuckets::Add(deltas[period], s.score, +1);
                bests.push_back(s.score);
                raised.push_back({period, s.at, result.run});
                continue;
            }
            if (old.empty()) old = c.Exec("SELECT nscore FROM entries WHERE board = $1 AND period = $2 AND player = $3" + forUpdate, key);
            const std::int64_t best = -old.Int(0, 0);
            // Only a better score replaces the entry: an equal one keeps the
            // earlier submission, which ranks first among equals.
            if (s.score > best) {
                c.Exec("UPDATE entries SET nscore = $4, at = $5, run = $6 WHERE board = $1 AND period = $2 AND player = $3",
                       {std::int64_t{s.board}, period, s.player, -s.score, s.at, result.run});
                RankBuckets::Add(deltas[period], best, -1);
                RankBuckets::Add(deltas[period], s.score, +1);
                raised.push_back({period, s.at, result.run});
            }
            bests.push_back(std::max(best, s.score));
        }
        // The ranks come before the count changes, which do not alter them
        // (the entry leaves a lower score for this one, and the entries
        // above a score do not include it), so that the shared count rows
        // are locked last, for as short a time as the commit allows.
        for (std::size_t i = 0; i < s.periods.size(); ++i)
            result.ranks.push_back({s.periods[i], RankIn(c, s.board, s.periods[i], bests[i]), bests[i]});
        c.Exec("UPDATE submissions SET result = $3 WHERE player = $1 AND key = $2", {s.player, s.key, ResultJson(result)});
        // All count changes in one statement, in key order, so concurrent
        // submissions lock the shared count rows in the same order.
        std::string sql = "INSERT INTO rank_counts (board, period, level, bucket, n) VALUES ";
        std::vector<SqlValue> values;
        for (const auto& [period, changes] : deltas) {
            for (const auto& [bucket, change] : changes) {
                const int p = static_cast<int>(values.size()) + 1;
                if (!values.empty()) sql += ", ";
                sql += "($" + std::to_string(p) + ", $" + std::to_string(p + 1) + ", $" + std::to_string(p + 2) + ", $" +
                       std::to_string(p + 3) + ", $" + std::to_string(p + 4) + ")";
                values.insert(values.end(),
                              {std::int64_t{s.board}, period, std::int64_t{bucket.first}, bucket.second, change});
            }
        }
        if (!values.empty()) {
            sql += " ON CONFLICT (board, period, level, bucket) DO UPDATE SET n = rank_counts.n + excluded.n";
            c.Exec(sql, values);
        }
    });
    // Committed and durable; the listing in memory shows it before the answer.
    if (_standings)
        for (const Raised& r : raised) _standings->EntryRaised(s.board, r.period, s.player, s.score, r.at, r.run);
    return result;
}

std::vector<Entry> SqlStore::Top(int board, const std::string& period, int limit, const std::optional<Cursor>& after) {
    if (_standings) return _standings->Top(board, period, limit, after);
    static const std::string first = StretchSql(
        "stretch AS (SELECT player, nscore, at, run FROM entries WHERE board = $1 AND period = $2"
        " ORDER BY nscore, at, player LIMIT $3)");
    static const std::string next = StretchSql(
        "stretch AS (SELECT player, nscore, at, run FROM entries WHERE board = $1 AND period = $2"
        " AND (nscore, at, player) > ($4, $5, $6) ORDER BY nscore, at, player LIMIT $3)");
    return StretchOf(after ? _db->Query(next, {std::int64_t{board}, period, std::int64_t{limit}, -after->score, after->at,
                                               after->player})
                           : _db->Query(first, {std::int64_t{board}, period, std::int64_t{limit}}));
}

Neighbourhood SqlStore::Around(int board, const std::string& period, const std::string& player, int k) {
    if (_standings) return _standings->Around(board, period, player, k);
    // The player's entry, up to k before it and k after it, in one statement.
    // The bounds are scalar subqueries, which PostgreSQL runs once first, so
    // that the index is entered at the entry (compared with the columns of
    // a join, it was walked from its end).
    static const std::string sql = StretchSql(
        "me AS (SELECT player, nscore, at, run FROM entries WHERE board = $1 AND period = $2 AND player = $3),"
        " up AS (SELECT e.player, e.nscore, e.at, e.run FROM entries e WHERE e.board = $1 AND e.period = $2"
        " AND (e.nscore, e.at, e.player) < ((SELECT nscore FROM me), (SELECT at FROM me), (SELECT player FROM me))"
        " ORDER BY e.nscore DESC, e.at DESC, e.player DESC LIMIT $4),"
        " down AS (SELECT e.player, e.nscore, e.at, e.run FROM entries e WHERE e.board = $1 AND e.period = $2"
        " AND (e.nscore, e.at, e.player) > ((SELECT nscore FROM me), (SELECT at FROM me), (SELECT player FROM me))"
        " ORDER BY e.nscore, e.at, e.player LIMIT $4),"
        " stretch AS (SELECT player, nscore, at, run FROM up UNION ALL SELECT player, nscore, at, run FROM me"
        " UNION ALL SELECT player, nscore, at, run FROM down)");
    std::vector<Entry> all = StretchOf(_db->Query(sql, {std::int64_t{board}, period, player, std::int64_t{k}}));
    Neighbourhood around;
    auto mine = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.player == player; });
    if (mine == all.end()) return around;
    around.above.assign(all.begin(), mine);
    around.entry = *mine;
    around.below.assign(mine + 1, all.end());
    return around;
}

std::int64_t SqlStore::RankOf(int board, const std::string& period, std::int64_t score) {
    if (_standings) return _standings->RankOf(board, period, score);
    static const std::string sql = "SELECT " + RankSql("$3");
    return _db->Query(sql, {std::int64_t{board}, period, score}).Int(0, 0);
}

std::optional<StoredRun> SqlStore::Run(std::int64_t id) {
    std::optional<StoredRun> run;
    _db->Read([&](SqlConnection& c) {
        SqlRows rows = c.Exec("SELECT board, version, player, score, data FROM runs WHERE id = $1", {id});
        if (!rows.empty())
            run = StoredRun{static_cast<int>(rows.Int(0, 0)), static_cast<int>(rows.Int(0, 1)), rows.Text(0, 2),
                            rows.Int(0, 3), rows.Text(0, 4)};
    });
    return run;
}

bool SqlStore::Healthy() { return _db->Healthy(); }

bool SqlStore::Writable() { return _db->Writable(); }

void SqlStore::Flush() { _db->Flush(); }

}  // namespace Vornik::Board
