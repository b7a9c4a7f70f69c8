#include "services/LeaderboardStore.h"

#include <sqlite3.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "engine/save/SqliteStatement.h"

namespace Vornik {

namespace {

constexpr const char* kContext = "leaderboard";

constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS scores(id INTEGER PRIMARY KEY AUTOINCREMENT, board INTEGER NOT NULL, "
    "name TEXT NOT NULL, score REAL NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(board, score DESC, id)";

}  // namespace

LeaderboardStore::LeaderboardStore(const std::filesystem::path& directory)
    : _file(directory, kFileName, {kCreateSchema},
            {"Leaderboard", "scores will not be kept", "starting with empty boards"}) {}

LeaderboardStore::~LeaderboardStore() = default;

std::filesystem::path LeaderboardStore::DefaultDirectory() { return Engine::SaveStore::DefaultDirectory(); }

std::int64_t LeaderboardStore::Add(int board, std::string_view name, double score) {
    if (!std::isfinite(score)) throw std::invalid_argument("leaderboard: a score must be a finite number");
    try {
        _file.PrepareWrite();
        _file.Exec("BEGIN IMMEDIATE");
        std::int64_t id = 0;
        try {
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
                Engine::SqliteStatement trim(_file.db(),
                                             "DELETE FROM scores WHERE board = ?1 AND id NOT IN "
                                             "(SELECT id FROM scores WHERE board = ?1 ORDER BY score DESC, id ASC LIMIT ?2)",
                                             kContext);
                trim.BindInt(1, board);
                trim.BindInt(2, kMaxEntries);
                trim.Step();
            }
            {
                Engine::SqliteStatement kept(_file.db(), "SELECT count(*) FROM scores WHERE id = ?1", kContext);
                kept.BindInt(1, id);
                kept.Step();
                if (kept.Int(0) == 0) id = 0;
            }
            _file.Exec("COMMIT");
        } catch (const std::runtime_error&) {
            sqlite3_exec(_file.db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return id;
    } catch (const std::runtime_error& e) {
        Engine::Log::Error("Leaderboard at {}: the score could not be stored ({})", _file.path().string(), e.what());
        return kNotStored;
    }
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
            entry.rank = static_cast<int>(entries.size()) + 1;
            entry.name = select.Text(1);
            entry.score = select.Double(2);
            entries.push_back(std::move(entry));
        }
    } catch (const std::runtime_error& e) {
        Engine::Log::Error("Leaderboard at {}: the board could not be read ({})", _file.path().string(), e.what());
    }
    return entries;
}

int LeaderboardStore::RankFor(int board, double score) const {
    try {
        Engine::SqliteStatement count(_file.db(), "SELECT count(*) FROM scores WHERE board = ?1 AND score >= ?2",
                                      kContext);
        count.BindInt(1, board);
        count.BindDouble(2, score);
        count.Step();
        return static_cast<int>(count.Int(0)) + 1;
    } catch (const std::runtime_error& e) {
        Engine::Log::Error("Leaderboard at {}: the board could not be read ({})", _file.path().string(), e.what());
        return 1;
    }
}

}  // namespace Vornik
