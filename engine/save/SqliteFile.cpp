/*
 * Opens a database file in up to two attempts and falls back to memory. The constructor lets
 * OpenAndCheck try the path; if that reports a problem, MoveAside renames the file and a second
 * attempt creates a fresh one. An empty problem string means the file is left where it is, and an
 * empty path means that no file may be opened. Whichever way it ends, later statements run on the
 * same handle.
 */
#include "engine/save/SqliteFile.h"

#include <sqlite3.h>

#include <cctype>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/save/SqliteStatement.h"

namespace Engine {

namespace {

// UTC digits without colons, so the text fits in a file name and sorts by time.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Turns "Save data" into "save data" for use inside error texts. The cast is needed because
// std::tolower is undefined for negative char values.
std::string LowerFirst(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

SqliteFile::SqliteFile(const std::filesystem::path& directory, std::string_view fileName, Schema schema, Names names)
    : _path(directory / fileName), _schema(schema), _names(names), _context(LowerFirst(names.data)) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        Log::Error("{} directory {} cannot be made ({}); {}", _names.data, directory.string(), ec.message(),
                   _names.lost);
        _path.clear();
    }
    std::string problem;
    if (!_path.empty()) {
        if (OpenAndCheck(problem)) {
            _persistent = true;
            return;
        }
        // SQLite can hand back a handle even when opening fails, and the file must be released
        // before it is renamed.
        Close();
        if (!problem.empty()) {
            MoveAside(problem);
            if (!_path.empty() && OpenAndCheck(problem)) {
                _persistent = true;
                return;
            }
            Close();
        }
        Log::Error("{} at {} cannot be opened ({}); {}", _names.data, _path.string(),
                   problem.empty() ? "no access" : problem, _names.lost);
    }
    // Without a usable file the program still runs, on data that lives in memory.
    sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The same schema is made in memory, so callers' statements work unchanged.
    Exec(_schema.create);
}

SqliteFile::~SqliteFile() { Close(); }

// Resetting the pointer makes a repeated call harmless and lets the next attempt start without a
// handle.
void SqliteFile::Close() {
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

// False with `problem` empty when the file could not be opened at all
// (nothing to move aside), false with a problem when it is damaged or not ours.
bool SqliteFile::OpenAndCheck(std::string& problem) {
    // The second attempt receives the string still holding the first one's problem.
    problem.clear();
    if (sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;
    // Extended codes carry detail above the low byte, which is why the handler below masks with
    // 0xff before comparing.
    sqlite3_extended_result_codes(_db, 1);
    // A lock held elsewhere is waited for up to 5 seconds before the call fails as busy.
    sqlite3_busy_timeout(_db, 5000);
    try {
        {
            // A healthy file gives the single row "ok". A file that is not SQLite at all throws
            // instead and gets its problem text in the handler. The inner blocks finalise each
            // statement before the next step.
            SqliteStatement check(_db, "PRAGMA quick_check", _context);
            if (!check.Step() || check.Text(0) != "ok") {
                problem = "integrity check failed";
                return false;
            }
        }
        bool hasTables = false;
        {
            SqliteStatement tables(_db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'", _context);
            tables.Step();
            hasTables = tables.Int(0) > 0;
        }
        // A new file has no tables and skips this check. Otherwise the names are joined, as in
        // "key,type,value,", and must match exactly; if the table is absent the result is empty
        // and the file is refused.
        if (hasTables) {
            SqliteStatement columns(_db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", _context);
            columns.BindText(1, _schema.table);
            std::string names;
            while (columns.Step()) names += columns.Text(0) + ",";
            if (names != _schema.columns) {
                problem = "not a " + _context + " schema";
                return false;
            }
        }
        {
            // The journal mode is recorded in the file itself, so it is changed only after the
            // schema has been recognised.
            SqliteStatement wal(_db, "PRAGMA journal_mode=WAL", _context);
            wal.Step();
        }
        Exec("PRAGMA synchronous=FULL");
        Exec(_schema.create);
    } catch (const std::runtime_error& e) {
        problem = e.what();
        // A file that another process holds, or a full disk, is not damaged.
        int code = sqlite3_errcode(_db) & 0xff;
        // Clearing the problem tells the constructor to leave the file in place and use memory for
        // this run.
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_CANTOPEN || code == SQLITE_IOERR ||
            code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_FULL)
            problem.clear();
        return false;
    }
    return true;
}

void SqliteFile::MoveAside(const std::string& problem) {
    namespace fs = std::filesystem;
    std::string base = _path.string() + ".damaged-" + UtcStamp();
    fs::path target = base;
    // If the stamped name is taken, "-2" is appended, then "-3" and so on. The "-wal" name is
    // tested too, so that a leftover journal is not overwritten or paired with this file.
    for (int n = 2; fs::exists(target) || fs::exists(target.string() + "-wal"); ++n)
        target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(_path, target, ec);
    if (ec) {
        Log::Error("{} at {} is damaged ({}) and could not be moved to {}: {}", _names.data, _path.string(), problem,
                   target.string(), ec.message());
        // The path still holds the damaged file, so clearing it keeps the constructor from opening
        // it again.
        _path.clear();
        return;
    }
    // The journal belongs to the damaged file: keep it beside it under the
    // matching name so the pair still opens together.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = _path.string() + suffix;
        if (fs::exists(side, ec)) fs::rename(side, target.string() + suffix, ec);
    }
    Log::Error("{} at {} is damaged ({}); kept as {}, {}", _names.data, _path.string(), problem, target.string(),
               _names.fresh);
}

void SqliteFile::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocates the message, so it is copied and freed before the throw.
        std::string text = error ? error : sqlite3_errmsg(_db);
        sqlite3_free(error);
        throw std::runtime_error(_context + ": " + text);
    }
}

}  // namespace Engine
