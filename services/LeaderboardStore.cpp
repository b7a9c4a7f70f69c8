/*
 * Keeps scores in an SQLite file and holds those the file has not taken in a memory queue,
 * _waiting. Add puts the new score at the end of that queue and writes the whole queue in one
 * transaction, so either everything is stored and the queue is emptied, or nothing is and the
 * queue stays. Flush and the destructor go through Add, and Insert relies on the transaction Add
 * has opened. Top and RankFor combine the stored rows with _waiting, so a refused score still
 * counts in both.
 */
#include "services/LeaderboardStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "engine/save/SqliteStatement.h"

namespace Vornik {

namespace {

constexpr const char* kContext = "leaderboard";

// Ids break ties between equal scores, so a larger id has to mean a later row; AUTOINCREMENT never
// reuses an id, not even a trimmed one. The index follows the same order as the queries in Insert
// and Top.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS scores(id INTEGER PRIMARY KEY AUTOINCREMENT, board INTEGER NOT NULL, "
    "name TEXT NOT NULL, score REAL NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(board, score DESC, id)";

}  // namespace

LeaderboardStore::LeaderboardStore(const std::filesystem::path& directory)
    : _file(directory, kFileName, {kCreateSchema},
            {"Leaderboard", "scores will not be kept", "starting with empty boards"}) {}

LeaderboardStore::~LeaderboardStore() {
    // A last try for the scores still waiting, as the game ends.
    try {
        Flush();
    } catch (const std::exception& e) {
        Engine::Log::Error("Leaderboard at {}: the waiting scores could not be stored ({})", _file.path().string(),
                           e.what());
    }
}

std::filesystem::path LeaderboardStore::DefaultDirectory() { return Engine::SaveStore::DefaultDirectory(); }

std::int64_t LeaderboardStore::Insert(int board, std::string_view name, double score) {
    std::int64_t id = 0;
    {
        Engine::SqliteStatement insert(_file.db(), "INSERT INTO scores(board, name, score) VALUES(?1, ?2, ?3)",
                                       kContext);
        insert.BindInt(1, board);
        insert.BindText(2, name);
        insert.BindDouble(3, score);
        insert.Step();
        id = sqlite3_last_insert_rowid(_file.db());
    }
    {
        // With 100 rows stored and the lowest at 50, a new 50 has the largest id, sorts 101st and
        // is deleted again, while a new 51 pushes out the newest 50.
        Engine::SqliteStatement trim(_file.db(),
                                     "DELETE FROM scores WHERE board = ?1 AND id NOT IN "
                                     "(SELECT id FROM scores WHERE board = ?1 ORDER BY score DESC, id ASC LIMIT ?2)",
                                     kContext);
        trim.BindInt(1, board);
        trim.BindInt(2, kMaxEntries);
        trim.Step();
    }
    Engine::SqliteStatement kept(_file.db(), "SELECT count(*) FROM scores WHERE id = ?1", kContext);
    kept.BindInt(1, id);
    kept.Step();
    return kept.Int(0) == 0 ? 0 : id;
}

std::int64_t LeaderboardStore::Add(int board, std::string_view name, double score) {
    // Refused before it is queued: a value that can never be ranked would otherwise be tried again
    // with every later Add.
    if (!std::isfinite(score)) throw std::invalid_argument("leaderboard: a score must be a finite number");
    _waiting.push_back(Waiting{board, std::string(name), score});
    std::int64_t id = 0;
    try {
        _file.PrepareWrite();
        // IMMEDIATE takes the write lock at once, so a locked file is noticed before the first
        // insert.
        _file.Exec("BEGIN IMMEDIATE");
        try {
            // The waiting scores first, in the order they were made: an
            // earlier score ranks above a later one of the same value.
            for (const Waiting& w : _waiting) id = Insert(w.board, w.name, w.score);
            _file.Exec("COMMIT");
        } catch (const std::runtime_error&) {
            // Called directly and its result ignored, so that a failing rollback does not replace
            // the error being rethrown.
            sqlite3_exec(_file.db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const std::runtime_error& e) {
        // Once per spell of failures: a full disk would otherwise repeat it
        // with every score.
        if (!_failing)
            Engine::Log::Error("Leaderboard at {}: the score could not be stored ({}); it is kept for this run and "
                               "stored with the next one",
                               _file.path().string(), e.what());
        _failing = true;
        return kNotStored;
    }
    if (_failing && _waiting.size() > 1)
        Engine::Log::Info("Leaderboard at {}: the waiting scores are stored now", _file.path().string());
    _waiting.clear();
    _failing = false;
    // The score passed in was last in the queue, so id is its own; results for older waiting
    // scores are not reported.
    return id;
}

bool LeaderboardStore::Flush() {
    if (_waiting.empty()) return true;
    // Taken out because Add queues it again; left in place it would be stored twice. With A, B and
    // C waiting, C comes out, goes back in and all are written as A, B, C. On failure the three
    // still wait.
    Waiting last = std::move(_waiting.back());
    _waiting.pop_back();
    // Add stores everything waiting before the score it is given.
    return Add(last.board, last.name, last.score) != kNotStored;
}

std::vector<LeaderboardEntry> LeaderboardStore::Top(int board, int limit) const {
    std::vector<LeaderboardEntry> entries;
    if (limit <= 0) return entries;
    try {
        Engine::SqliteStatement select(_file.db(),
                                       "SELECT id, name, score FROM scores WHERE board = ?1 ORDER BY score DESC, id ASC LIMIT ?2",
                                       kContext);
        select.BindInt(1, board);
        select.BindInt(2, limit);
        while (select.Step()) {
            LeaderboardEntry entry;
            entry.id = select.Int(0);
            entry.name = select.Text(1);
            entry.score = select.Double(2);
            entries.push_back(std::move(entry));
        }
    } catch (const std::runtime_error& e) {
        Engine::Log::Error("Leaderboard at {}: the board could not be read ({})", _file.path().string(), e.what());
    }
    // Waiting scores go after the stored ones of the same value (they are
    // newer) and after earlier waiting ones.
    for (std::size_t i = 0; i < _waiting.size(); ++i) {
        const Waiting& w = _waiting[i];
        if (w.board != board) continue;
        // Inserting before the first lower score keeps equal ones ahead: with 90, 70, 70, 40
        // listed, a waiting 70 goes just before 40.
        auto at = std::find_if(entries.begin(), entries.end(), [&](const LeaderboardEntry& e) { return e.score < w.score; });
        LeaderboardEntry entry;
        // The first waiting score gets -2, the next -3, so these ids meet neither row ids nor
        // kNotStored. They follow the queue position and do not outlast it.
        entry.id = kNotStored - 1 - static_cast<std::int64_t>(i);
        entry.name = w.name;
        entry.score = w.score;
        entries.insert(at, std::move(entry));
    }
    if (entries.size() > static_cast<std::size_t>(limit)) entries.resize(static_cast<std::size_t>(limit));
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].rank = static_cast<int>(i) + 1;
    return entries;
}

int LeaderboardStore::RankFor(int board, double score) const {
    try {
        // Equal scores count as better because they are older: against 90, 70, 70, 40 a new 70
        // finds three and takes rank 4.
        Engine::SqliteStatement count(_file.db(), "SELECT count(*) FROM scores WHERE board = ?1 AND score >= ?2",
                                      kContext);
        count.BindInt(1, board);
        count.BindDouble(2, score);
        count.Step();
        const auto waiting = std::count_if(_waiting.begin(), _waiting.end(),
                                           [&](const Waiting& w) { return w.board == board && w.score >= score; });
        return static_cast<int>(count.Int(0) + waiting) + 1;
    } catch (const std::runtime_error& e) {
        Engine::Log::Error("Leaderboard at {}: the board could not be read ({})", _file.path().string(), e.what());
        return 1;
    }
}

}  // namespace Vornik
