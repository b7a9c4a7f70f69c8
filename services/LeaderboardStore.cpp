#include "services/LeaderboardStore.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"

namespace Vornik {

namespace {

// A prepared statement that finalises itself. Values only ever enter as bound
// parameters.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : _db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
            std::string error = sqlite3_errmsg(db);
            sqlite3_finalize(_stmt);
            throw std::runtime_error("leaderboard: " + error);
        }
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void BindText(int index, std::string_view text) {
        Check(sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    }
    void BindInt(int index, long long value) { Check(sqlite3_bind_int64(_stmt, index, value)); }
    void BindDouble(int index, double value) { Check(sqlite3_bind_double(_stmt, index, value)); }

    bool Step() {
        int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("leaderboard: ") + sqlite3_errmsg(_db));
    }
    std::string Text(int column) const {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column))) : std::string();
    }
    long long Int(int column) const { return sqlite3_column_int64(_stmt, column); }
    double Double(int column) const { return sqlite3_column_double(_stmt, column); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("leaderboard: ") + sqlite3_errmsg(_db));
    }
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS scores(id INTEGER PRIMARY KEY AUTOINCREMENT, board INTEGER NOT NULL, "
    "name TEXT NOT NULL, score REAL NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(board, score DESC, id)";

}  // namespace

LeaderboardStore::LeaderboardStore(const std::filesystem::path& directory) : _path(directory / kFileName) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        Engine::Log::Error("Leaderboard directory {} cannot be made ({}); scores will not be kept", directory.string(),
                           ec.message());
        _path.clear();
    }
    Open();
}

LeaderboardStore::~LeaderboardStore() { Close(); }

std::filesystem::path LeaderboardStore::DefaultDirectory() { return Engine::SaveStore::DefaultDirectory(); }

void LeaderboardStore::Close() {
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

void LeaderboardStore::Open() {
    std::string problem;
    if (!_path.empty()) {
        if (OpenAndCheck(problem)) {
            _persistent = true;
            return;
        }
        Close();
        if (!problem.empty()) {
            MoveAside(problem);
            if (!_path.empty() && OpenAndCheck(problem)) {
                _persistent = true;
                return;
            }
            Close();
        }
        Engine::Log::Error("Leaderboard at {} cannot be opened ({}); scores will not be kept", _path.string(),
                           problem.empty() ? "no access" : problem);
    }
    OpenInMemory();
}

void LeaderboardStore::OpenInMemory() {
    _persistent = false;
    sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Exec(kCreateSchema);
}

// False with `problem` empty when the file could not be opened at all, false
// with a problem when the file is not a usable leaderboard.
bool LeaderboardStore::OpenAndCheck(std::string& problem) {
    problem.clear();
    if (sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 5000);
    try {
        {
            Statement check(_db, "PRAGMA quick_check");
            if (!check.Step() || check.Text(0) != "ok") {
                problem = "integrity check failed";
                return false;
            }
        }
        bool hasTables = false;
        {
            Statement tables(_db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'");
            tables.Step();
            hasTables = tables.Int(0) > 0;
        }
        if (hasTables) {
            Statement columns(_db, "SELECT name FROM pragma_table_info('scores') ORDER BY cid");
            std::string names;
            while (columns.Step()) names += columns.Text(0) + ",";
            if (names != "id,board,name,score,") {
                problem = "not a leaderboard schema";
                return false;
            }
        }
        {
            Statement wal(_db, "PRAGMA journal_mode=WAL");
            wal.Step();
        }
        Exec("PRAGMA synchronous=FULL");
        Exec(kCreateSchema);
    } catch (const std::runtime_error& e) {
        problem = e.what();
        // A file that another process holds, or a full disk, is not damaged.
        int code = sqlite3_errcode(_db) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_CANTOPEN || code == SQLITE_IOERR ||
            code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_FULL)
            problem.clear();
        return false;
    }
    return true;
}

void LeaderboardStore::MoveAside(const std::string& problem) {
    namespace fs = std::filesystem;
    std::string base = _path.string() + ".damaged-" + UtcStamp();
    fs::path target = base;
    for (int n = 2; fs::exists(target) || fs::exists(target.string() + "-wal"); ++n)
        target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(_path, target, ec);
    if (ec) {
        Engine::Log::Error("Leaderboard at {} is damaged ({}) and could not be moved to {}: {}", _path.string(),
                           problem, target.string(), ec.message());
        _path.clear();
        return;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = _path.string() + suffix;
        if (fs::exists(side, ec)) fs::rename(side, target.string() + suffix, ec);
    }
    Engine::Log::Error("Leaderboard at {} is damaged ({}); kept as {}, starting with empty boards", _path.string(),
                       problem, target.string());
}

void LeaderboardStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : sqlite3_errmsg(_db);
        sqlite3_free(error);
        throw std::runtime_error("leaderboard: " + text);
    }
}

std::int64_t LeaderboardStore::Add(int board, std::string_view name, double score) {
    if (!std::isfinite(score)) throw std::invalid_argument("leaderboard: a score must be a finite number");
    try {
        Exec("BEGIN IMMEDIATE");
        std::int64_t id = 0;
        try {
            {
                Statement insert(_db, "INSERT INTO scores(board, name, score) VALUES(?1, ?2, ?3)");
                insert.BindInt(1, board);
                insert.BindText(2, name);
                insert.BindDouble(3, score);
                insert.Step();
                id = sqlite3_last_insert_rowid(_db);
            }
            {
                Statement trim(_db,
                               "DELETE FROM scores WHERE board = ?1 AND id NOT IN "
                               "(SELECT id FROM scores WHERE board = ?1 ORDER BY score DESC, id ASC LIMIT ?2)");
                trim.BindInt(1, board);
                trim.BindInt(2, kMaxEntries);
                trim.Step();
            }
            {
                Statement kept(_db, "SELECT count(*) FROM scores WHERE id = ?1");
                kept.BindInt(1, id);
                kept.Step();
                if (kept.Int(0) == 0) id = 0;
            }
            Exec("COMMIT");
        } catch (const std::runtime_error&) {
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return id;
    } catch (const std::runtime_error& e) {
        Engine::Log::Error("Leaderboard at {}: the score could not be stored ({})", _path.string(), e.what());
        return 0;
    }
}

std::vector<LeaderboardEntry> LeaderboardStore::Top(int board, int limit) const {
    std::vector<LeaderboardEntry> entries;
    if (limit <= 0) return entries;
    try {
        Statement select(_db, "SELECT id, name, score FROM scores WHERE board = ?1 ORDER BY score DESC, id ASC LIMIT ?2");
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
        Engine::Log::Error("Leaderboard at {}: the board could not be read ({})", _path.string(), e.what());
    }
    return entries;
}

int LeaderboardStore::RankFor(int board, double score) const {
    try {
        Statement count(_db, "SELECT count(*) FROM scores WHERE board = ?1 AND score >= ?2");
        count.BindInt(1, board);
        count.BindDouble(2, score);
        count.Step();
        return static_cast<int>(count.Int(0)) + 1;
    } catch (const std::runtime_error& e) {
        Engine::Log::Error("Leaderboard at {}: the board could not be read ({})", _path.string(), e.what());
        return 1;
    }
}

}  // namespace Vornik
