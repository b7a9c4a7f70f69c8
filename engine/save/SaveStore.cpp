#include "engine/save/SaveStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <system_error>

#include "engine/core/Log.h"

namespace Engine {

namespace {

std::filesystem::path& DirectoryOverride() {
    static std::filesystem::path directory;
    return directory;
}

const char* TypeName(SaveStore::ValueType type) {
    switch (type) {
        case SaveStore::ValueType::Int:
            return "int";
        case SaveStore::ValueType::Float:
            return "float";
        case SaveStore::ValueType::Bool:
            return "bool";
        case SaveStore::ValueType::String:
            return "string";
    }
    throw std::invalid_argument("unknown save value type");
}

std::optional<SaveStore::ValueType> TypeFromName(std::string_view name) {
    for (auto t : {SaveStore::ValueType::Int, SaveStore::ValueType::Float, SaveStore::ValueType::Bool,
                   SaveStore::ValueType::String})
        if (name == TypeName(t)) return t;
    return std::nullopt;
}

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : _db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
            std::string error = sqlite3_errmsg(db);
            sqlite3_finalize(_stmt);
            throw std::runtime_error("save data: " + error);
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

    // True while there is a row.
    bool Step() {
        int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("save data: ") + sqlite3_errmsg(_db));
    }
    std::string Text(int column) const {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column))) : std::string();
    }
    long long Int(int column) const { return sqlite3_column_int64(_stmt, column); }
    double Double(int column) const { return sqlite3_column_double(_stmt, column); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("save data: ") + sqlite3_errmsg(_db));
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

}  // namespace

struct SaveStore::Stored {
    ValueType type = ValueType::Int;
    long long integer = 0;
    double real = 0;
    std::string text;
};

SaveKeyNotFound::SaveKeyNotFound(const std::string& key)
    : std::out_of_range("no save data under key \"" + key + "\""), _key(key) {}

std::filesystem::path SaveStore::DefaultDirectory() {
    if (!DirectoryOverride().empty()) return DirectoryOverride();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "vornik";
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
    return base / ".local" / "share" / "vornik";
}

void SaveStore::SetDirectoryOverride(std::filesystem::path directory) { DirectoryOverride() = std::move(directory); }

SaveStore::SaveStore(const std::filesystem::path& directory) : _path(directory / kFileName) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        Log::Error("Save data directory {} cannot be made ({}); settings will not be kept", directory.string(),
                   ec.message());
        _path.clear();
    }
    Open();
}

SaveStore::~SaveStore() { Close(); }

void SaveStore::Close() {
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

void SaveStore::Open() {
    std::string problem;
    if (!_path.empty()) {
        if (OpenAndCheck(problem)) return;
        Close();
        if (!problem.empty()) {
            MoveAside(problem);
            if (OpenAndCheck(problem)) return;
            Close();
        }
        Log::Error("Save data at {} cannot be opened ({}); settings will not be kept", _path.string(), problem);
    }
    // Without a usable file the game still runs, on a store that lives in memory.
    sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Exec("CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)");
}

// Opens the file and checks that it is ours. False with `problem` empty when
// the file could not be opened at all (nothing to move aside), false with a
// problem when it is damaged.
bool SaveStore::OpenAndCheck(std::string& problem) {
    problem.clear();
    int rc = sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        problem.clear();
        return false;
    }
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
            Statement tables(_db, "SELECT count(*) FROM sqlite_schema");
            tables.Step();
            hasTables = tables.Int(0) > 0;
        }
        if (hasTables) {
            Statement columns(_db, "SELECT name FROM pragma_table_info('entries') ORDER BY cid");
            std::string names;
            while (columns.Step()) names += columns.Text(0) + ",";
            if (names != "key,type,value,") {
                problem = "not a save data schema";
                return false;
            }
        }
        {
            Statement wal(_db, "PRAGMA journal_mode=WAL");
            wal.Step();
        }
        Exec("PRAGMA synchronous=FULL");
        if (!hasTables)
            Exec("CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, "
                 "type TEXT NOT NULL CHECK(type IN ('int','float','bool','string')), value)");
    } catch (const std::runtime_error& e) {
        problem = e.what();
        // A file that is locked by another process is not damaged.
        int code = sqlite3_errcode(_db) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_CANTOPEN || code == SQLITE_IOERR ||
            code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_FULL)
            problem.clear();
        return false;
    }
    return true;
}

void SaveStore::MoveAside(const std::string& problem) {
    namespace fs = std::filesystem;
    std::string base = _path.string() + ".damaged-" + UtcStamp();
    fs::path target = base;
    for (int n = 2; fs::exists(target) || fs::exists(target.string() + "-wal"); ++n)
        target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(_path, target, ec);
    if (ec) {
        Log::Error("Save data at {} is damaged ({}) and could not be moved to {}: {}", _path.string(), problem,
                   target.string(), ec.message());
        _path.clear();
        return;
    }
    // The journal belongs to the damaged file: keep it beside it under the
    // matching name so the pair still opens together.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = _path.string() + suffix;
        if (fs::exists(side, ec)) fs::rename(side, target.string() + suffix, ec);
    }
    Log::Error("Save data at {} is damaged ({}); kept as {}, starting with empty save data", _path.string(), problem,
               target.string());
}

void SaveStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : sqlite3_errmsg(_db);
        sqlite3_free(error);
        throw std::runtime_error("save data: " + text);
    }
}

bool SaveStore::HasKey(std::string_view key) const { return Read(key).has_value(); }

std::optional<SaveStore::ValueType> SaveStore::TypeOf(std::string_view key) const {
    auto stored = Read(key);
    if (!stored) return std::nullopt;
    return stored->type;
}

std::optional<SaveStore::Stored> SaveStore::Read(std::string_view key) const {
    Statement select(_db, "SELECT type, value FROM entries WHERE key = ?1");
    select.BindText(1, key);
    if (!select.Step()) return std::nullopt;
    auto type = TypeFromName(select.Text(0));
    if (!type) throw std::invalid_argument("save data under key \"" + std::string(key) + "\" has an unknown type");
    Stored stored;
    stored.type = *type;
    if (*type == ValueType::String)
        stored.text = select.Text(1);
    else if (*type == ValueType::Float)
        stored.real = select.Double(1);
    else
        stored.integer = select.Int(1);
    return stored;
}

SaveStore::Stored SaveStore::ReadTyped(std::string_view key, ValueType type) const {
    auto stored = Read(key);
    if (!stored) throw SaveKeyNotFound(std::string(key));
    if (stored->type != type)
        throw std::invalid_argument("save data under key \"" + std::string(key) + "\" is a " +
                                    TypeName(stored->type) + ", not a " + TypeName(type));
    return *stored;
}

void SaveStore::Write(std::string_view key, ValueType type, const void* value) {
    Exec("BEGIN IMMEDIATE");
    try {
        Statement upsert(_db,
                         "INSERT INTO entries(key, type, value) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
        upsert.BindText(1, key);
        upsert.BindText(2, TypeName(type));
        switch (type) {
            case ValueType::Int:
                upsert.BindInt(3, *static_cast<const int*>(value));
                break;
            case ValueType::Bool:
                upsert.BindInt(3, *static_cast<const bool*>(value) ? 1 : 0);
                break;
            case ValueType::Float:
                upsert.BindDouble(3, *static_cast<const float*>(value));
                break;
            case ValueType::String:
                upsert.BindText(3, *static_cast<const std::string_view*>(value));
                break;
        }
        upsert.Step();
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SaveStore::SetInt(std::string_view key, int value) { Write(key, ValueType::Int, &value); }
void SaveStore::SetFloat(std::string_view key, float value) { Write(key, ValueType::Float, &value); }
void SaveStore::SetBool(std::string_view key, bool value) { Write(key, ValueType::Bool, &value); }
void SaveStore::SetString(std::string_view key, std::string_view value) { Write(key, ValueType::String, &value); }

int SaveStore::GetInt(std::string_view key) const {
    return static_cast<int>(ReadTyped(key, ValueType::Int).integer);
}
float SaveStore::GetFloat(std::string_view key) const {
    return static_cast<float>(ReadTyped(key, ValueType::Float).real);
}
bool SaveStore::GetBool(std::string_view key) const { return ReadTyped(key, ValueType::Bool).integer != 0; }
std::string SaveStore::GetString(std::string_view key) const { return ReadTyped(key, ValueType::String).text; }

bool SaveStore::TryGetFloat(std::string_view key, float& value) const {
    auto stored = Read(key);
    if (!stored || stored->type != ValueType::Float) return false;
    value = static_cast<float>(stored->real);
    return true;
}

void SaveStore::DeleteKey(std::string_view key) {
    Statement remove(_db, "DELETE FROM entries WHERE key = ?1");
    remove.BindText(1, key);
    remove.Step();
}

void SaveStore::DeleteAll() { Exec("DELETE FROM entries"); }

}  // namespace Engine
