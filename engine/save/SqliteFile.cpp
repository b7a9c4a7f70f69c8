#include "engine/save/SqliteFile.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/save/SqliteStatement.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Engine {

namespace {

#ifdef __EMSCRIPTEN__
// In the browser the file lives in emscripten's in-memory file system, mirrored
// to the page's IndexedDB by the page (Module.vornikSaveChanged, see
// tools/web/page). The hook runs just before a commit ends; the page copies
// the files once the frame has returned, when the commit is complete.
int ScheduleBrowserSync(void*) {
    EM_ASM({ if (Module.vornikSaveChanged) Module.vornikSaveChanged(); });
    return 0;
}
#endif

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

// Every table, index and trigger with its full statement, so that a column's
// type, a missing constraint or an extra table all count as another schema.
std::string SchemaText(sqlite3* db, const std::string& context) {
    SqliteStatement rows(db,
                         "SELECT type, name, tbl_name, ifnull(sql, '') FROM sqlite_schema "
                         "WHERE name NOT LIKE 'sqlite^_%' ESCAPE '^' ORDER BY type, name",
                         context);
    std::string text;
    while (rows.Step()) text += rows.Text(0) + ' ' + rows.Text(1) + ' ' + rows.Text(2) + ' ' + rows.Text(3) + '\n';
    return text;
}

// The path as an SQLite URI ("file:" + path with %, ? and # escaped).
std::string FileUri(const std::filesystem::path& path) {
    std::string uri = "file:";
    for (char c : path.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

bool CannotWrite(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_FULL:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string SqliteFile::DescribeFailure(int sqliteCode, int systemErrno) {
    switch (systemErrno) {
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case EROFS:
            return "the file system is read-only";
        case EACCES:
        case EPERM:
            return "no permission to write the file or its folder";
        case EISDIR:
            return "a directory is in the place of the file";
        case EIO:
            return "an input/output error";
        default:
            break;
    }
    switch (sqliteCode & 0xff) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_READONLY:
            return "the file is read-only";
        case SQLITE_PERM:
            return "no permission to write the file";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program is using it";
        case SQLITE_IOERR:
            return systemErrno ? std::string("an input/output error: ") + std::strerror(systemErrno)
                               : std::string("an input/output error");
        default:
            break;
    }
    std::string text = sqlite3_errstr(sqliteCode);
    if (systemErrno) text += std::string(": ") + std::strerror(systemErrno);
    return text;
}

std::string SqliteFile::LastError(sqlite3* db) {
    const int code = sqlite3_extended_errcode(db);
    // A full disk reads "database or disk is full" and a read-only file
    // system "disk I/O error" in SQLite's words.
    if (CannotWrite(code)) return DescribeFailure(code, sqlite3_system_errno(db));
    return sqlite3_errmsg(db);
}

SqliteFile::SqliteFile(const std::filesystem::path& directory, std::string_view fileName, Schema schema, Names names)
    : _path(directory / fileName), _schema(schema), _names(names), _context(LowerFirst(names.data)) {
    namespace fs = std::filesystem;
    {
        // What a file of ours holds, to compare a file on disk with.
        sqlite3* reference = nullptr;
        sqlite3_open_v2(":memory:", &reference, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(reference, _schema.create, nullptr, nullptr, nullptr);
        _expectedSchema = SchemaText(reference, _context);
        sqlite3_close_v2(reference);
    }

    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        Log::Error("{} directory {} cannot be made ({}); {}", _names.data, directory.string(),
                   DescribeFailure(SQLITE_CANTOPEN, ec.value()), _names.lost);
        _path.clear();
        OpenInMemory();
        return;
    }
    if (fs::exists(_path, ec) && !fs::is_regular_file(_path, ec)) {
        // Never moved aside: it is not a file of ours.
        Log::Error("{} at {} cannot be used ({}); {}", _names.data, _path.string(),
                   fs::is_directory(_path, ec) ? "a directory is in the place of the file" : "it is not a regular file",
                   _names.lost);
        OpenInMemory();
        return;
    }

    std::string problem;
    Outcome outcome = OpenAndCheck(true, problem);
    if (outcome == Outcome::Damaged) {
        Close();
        MoveAside(problem);
        if (_path.empty()) {
            OpenInMemory();
            return;
        }
        outcome = OpenAndCheck(true, problem);
    }
    if (outcome == Outcome::Ok) {
        _persistent = true;
        return;
    }
    Close();
    if (outcome == Outcome::Unusable && fs::exists(_path, ec)) {
        std::string readProblem;
        if (OpenReadOnly(readProblem)) {
            _persistent = _readOnly = true;
            _readOnlyCause = problem;
            Log::Error("{} at {} cannot be written ({}); what it holds is used, but {}", _names.data, _path.string(),
                       problem, _names.lost);
            return;
        }
        Close();
    }
    Log::Error("{} at {} cannot be opened ({}); {}", _names.data, _path.string(), problem, _names.lost);
    OpenInMemory();
    // Nothing on disk is lost by making the file later from what the run stores.
    _makeFileLater = HoldsNothing();
}

bool SqliteFile::HoldsNothing() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* suffix : {"", "-wal"}) {
        const fs::path path = _path.string() + suffix;
        const auto status = fs::status(path, ec);
        if (!fs::exists(status)) continue;
        // An open that failed may leave an empty file behind.
        if (!fs::is_regular_file(status) || fs::file_size(path, ec) != 0 || ec) return false;
    }
    return true;
}

void SqliteFile::MakeFileFromMemory() {
    if (!HoldsNothing()) {
        // Another program made the file meanwhile: it is not ours to fill.
        _makeFileLater = false;
        return;
    }
    sqlite3* memory = _db;
    _db = nullptr;
    std::string problem;
    bool made = OpenAndCheck(true, problem) == Outcome::Ok;
    if (made) {
        try {
            CopyRows(memory);
        } catch (const std::runtime_error&) {
            made = false;
        }
    }
    if (!made) {
        Close();
        _db = memory;
        // Whatever the attempt left (an empty file, a partial journal) held
        // nothing before it: removed, so that the next write tries again.
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(_path.string() + suffix, ec);
        return;
    }
    sqlite3_close_v2(memory);
    _persistent = true;
    _makeFileLater = false;
    Log::Info("{} at {} can be written now; it holds what this run stored", _names.data, _path.string());
}

void SqliteFile::CopyRows(sqlite3* from) {
    Exec("BEGIN IMMEDIATE");
    try {
        SqliteStatement tables(from, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                               _context);
        while (tables.Step()) {
            const std::string table = tables.Text(0);
            // The name comes from our own schema, never from outside.
            SqliteStatement rows(from, ("SELECT * FROM \"" + table + "\"").c_str(), _context);
            std::string insert;
            while (rows.Step()) {
                if (insert.empty()) {
                    insert = "INSERT INTO \"" + table + "\" VALUES(";
                    for (int i = 0; i < rows.Columns(); ++i) insert += i ? ",?" : "?";
                    insert += ")";
                }
                SqliteStatement add(_db, insert.c_str(), _context);
                for (int i = 0; i < rows.Columns(); ++i) add.BindValue(i + 1, rows, i);
                add.Step();
            }
        }
        Exec("COMMIT");
    } catch (const std::runtime_error&) {
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

SqliteFile::~SqliteFile() { Close(); }

// Resetting the pointer makes a repeated call harmless and lets the next attempt start without a
// handle.
void SqliteFile::Close() {
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

void SqliteFile::OpenInMemory() {
    // Without a usable file the program still runs, on data that lives in memory.
    Close();
    _persistent = _readOnly = false;
    sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Exec(_schema.create);
}

// Damaged: the file is not ours or not sound, and may be set aside. Unusable:
// it could not be opened or written as asked (the problem names the cause);
// nothing is known to be wrong with what it holds.
SqliteFile::Outcome SqliteFile::OpenAndCheck(bool writable, std::string& problem) {
    return Check(_path.string().c_str(), writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY,
                 problem);
}

bool SqliteFile::OpenReadOnly(std::string& problem) {
    if (OpenAndCheck(false, problem) == Outcome::Ok) return true;
    Close();
    // A write-ahead file in a folder that cannot be written has no shared
    // index to read through; read the file as it stands instead.
    return Check(FileUri(_path).c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, problem) == Outcome::Ok;
}

SqliteFile::Outcome SqliteFile::Check(const char* name, int flags, std::string& problem) {
    problem.clear();
    const bool writable = (flags & SQLITE_OPEN_READWRITE) != 0;
    int rc = sqlite3_open_v2(name, &_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        problem = DescribeFailure(rc, _db ? sqlite3_system_errno(_db) : 0);
        return Outcome::Unusable;
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 5000);
    try {
        {
            SqliteStatement check(_db, "PRAGMA quick_check", _context);
            if (!check.Step() || check.Text(0) != "ok") {
                problem = "integrity check failed";
                return Outcome::Damaged;
            }
        }
        bool hasTables = false;
        {
            SqliteStatement tables(_db, "SELECT count(*) FROM sqlite_schema", _context);
            tables.Step();
            hasTables = tables.Int(0) > 0;
        }
        if (hasTables && SchemaText(_db, _context) != _expectedSchema) {
            problem = "not a " + _context + " schema";
            return Outcome::Damaged;
        }
        if (!writable) {
            if (!hasTables) {
                problem = "it holds no data";
                return Outcome::Unusable;
            }
            return Outcome::Ok;
        }
        // SQLite opens a file it may not write for reading without saying so.
        if (sqlite3_db_readonly(_db, "main") == 1) {
            int why = access(_path.c_str(), W_OK) == 0 ? 0 : errno;
            problem = DescribeFailure(SQLITE_READONLY, why);
            return Outcome::Unusable;
        }
        {
#ifdef __EMSCRIPTEN__
            // The in-memory file system has no shared memory for a
            // write-ahead log: a plain rollback journal.
            SqliteStatement journal(_db, "PRAGMA journal_mode=DELETE", _context);
#else
            SqliteStatement journal(_db, "PRAGMA journal_mode=WAL", _context);
#endif
            journal.Step();
        }
        Exec("PRAGMA synchronous=FULL");
#ifdef __EMSCRIPTEN__
        sqlite3_commit_hook(_db, &ScheduleBrowserSync, nullptr);
#endif
        Exec(_schema.create);
    } catch (const std::runtime_error& e) {
        int code = sqlite3_extended_errcode(_db);
        if (CannotWrite(code)) {
            problem = DescribeFailure(code, sqlite3_system_errno(_db));
            return Outcome::Unusable;
        }
        problem = e.what();
        return Outcome::Damaged;
    }
    return Outcome::Ok;
}

void SqliteFile::PrepareWrite() {
    if (_makeFileLater) {
        MakeFileFromMemory();
        return;
    }
    if (!_readOnly) return;
    sqlite3* reading = _db;
    _db = nullptr;
    std::string problem;
    if (OpenAndCheck(true, problem) == Outcome::Ok) {
        sqlite3_close_v2(reading);
        _readOnly = false;
        _readOnlyCause.clear();
        Log::Info("{} at {} can be written again", _names.data, _path.string());
        return;
    }
    Close();
    _db = reading;
    if (!problem.empty()) _readOnlyCause = problem;
    throw std::runtime_error(_context + ": " + _path.string() + " cannot be written (" + _readOnlyCause + ")");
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
        std::string text = CannotWrite(sqlite3_extended_errcode(_db)) || !error ? LastError(_db) : std::string(error);
        sqlite3_free(error);
        throw std::runtime_error(_context + ": " + text);
    }
}

}  // namespace Engine
