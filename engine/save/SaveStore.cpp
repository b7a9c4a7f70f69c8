/*
 * Stores typed values as rows of one SQLite table, with the name of the type kept beside each
 * value. The setters funnel into Write, which has the file made writable first and then replaces
 * the row in a transaction. Reads go through Read, which tells a missing row from one whose value
 * does not fit its type; ReadTyped turns both cases, and a type mismatch, into exceptions for the
 * getters. The directory override is process-wide state, consulted only by DefaultDirectory.
 */
#include "engine/save/SaveStore.h"

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/save/SqliteStatement.h"

namespace Engine {

namespace {

// A function-local static is built on first use, so the override can be set even during another
// file's static initialization.
std::filesystem::path& DirectoryOverride() {
    static std::filesystem::path directory;
    return directory;
}

// These spellings are stored in the type column and must match the CHECK list in the table's
// schema; a changed one would make existing rows unreadable.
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

// Searches through TypeName, so the two directions cannot disagree. A new type must join this list
// too, or its rows read as unreadable.
std::optional<SaveStore::ValueType> TypeFromName(std::string_view name) {
    for (auto t : {SaveStore::ValueType::Int, SaveStore::ValueType::Float, SaveStore::ValueType::Bool,
                   SaveStore::ValueType::String})
        if (name == TypeName(t)) return t;
    return std::nullopt;
}

constexpr const char* kContext = "save data";

}  // namespace

// One row as read. `readable` starts false, so every early return in Read yields a row that is
// present but unusable.
struct SaveStore::Stored {
    ValueType type = ValueType::Int;
    long long integer = 0;
    double real = 0;
    std::string text;
    bool readable = false;  // the value is of its type's kind and range
};

SaveKeyNotFound::SaveKeyNotFound(const std::string& key)
    : std::out_of_range("no save data under key \"" + key + "\""), _key(key) {}

std::filesystem::path SaveStore::DefaultDirectory() {
    // An empty path means no override. A relative XDG_DATA_HOME is skipped, and without a HOME the
    // current directory becomes the base.
    if (!DirectoryOverride().empty()) return DirectoryOverride();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "vornik";
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
    return base / ".local" / "share" / "vornik";
}

void SaveStore::SetDirectoryOverride(std::filesystem::path directory) { DirectoryOverride() = std::move(directory); }

// SqliteFile compares this statement's text with the one stored in the file. Even a change of
// spacing inside the parentheses makes existing files count as another schema and be moved aside.
SaveStore::SaveStore(const std::filesystem::path& directory)
    : _file(directory, kFileName,
            {"CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, "
             "type TEXT NOT NULL CHECK(type IN ('int','float','bool','string')), value)"},
            {"Save data", "settings will not be kept", "starting with empty save data"}) {}

SaveStore::~SaveStore() = default;

bool SaveStore::HasKey(std::string_view key) const { return Read(key).has_value(); }

std::optional<SaveStore::ValueType> SaveStore::TypeOf(std::string_view key) const {
    auto stored = Read(key);
    if (!stored || !stored->readable) return std::nullopt;
    return stored->type;
}

std::optional<SaveStore::Stored> SaveStore::Read(std::string_view key) const {
    SqliteStatement select(_file.db(), "SELECT type, value FROM entries WHERE key = ?1", kContext);
    select.BindText(1, key);
    if (!select.Step()) return std::nullopt;
    Stored stored;
    auto type = TypeFromName(select.Text(0));
    const int storage = select.Type(1);
    // A row is read only when its value is of its kind: an edited file may
    // hold text under "int", 2 under "bool" or 1e308 under "float", which a
    // plain conversion would turn silently into another value.
    if (!type) return stored;
    stored.type = *type;
    switch (*type) {
        case ValueType::String:
            if (storage != SQLITE_TEXT) return stored;
            stored.text = select.Text(1);
            break;
        case ValueType::Float: {
            // A whole number is accepted as well: an integer 2 under "float" reads as 2.0.
            if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return stored;
            stored.real = select.Double(1);
            // 1e308 is finite as a double but beyond FLT_MAX (about 3.4e38), so GetFloat could not
            // narrow it.
            if (!std::isfinite(stored.real) || std::fabs(stored.real) > FLT_MAX) return stored;
            break;
        }
        case ValueType::Int:
            if (storage != SQLITE_INTEGER) return stored;
            stored.integer = select.Int(1);
            // SQLite integers have 64 bits: 2147483648 is refused here, which keeps the cast in
            // GetInt lossless.
            if (stored.integer < INT_MIN || stored.integer > INT_MAX) return stored;
            break;
        case ValueType::Bool:
            if (storage != SQLITE_INTEGER) return stored;
            stored.integer = select.Int(1);
            if (stored.integer != 0 && stored.integer != 1) return stored;
            break;
    }
    stored.readable = true;
    return stored;
}

SaveStore::Stored SaveStore::ReadTyped(std::string_view key, ValueType type) const {
    auto stored = Read(key);
    if (!stored) throw SaveKeyNotFound(std::string(key));
    // Must precede the type comparison: a row with an unknown type name keeps the default type Int
    // and would otherwise reach GetInt as 0.
    if (!stored->readable)
        throw std::invalid_argument("save data under key \"" + std::string(key) + "\" cannot be read as a " +
                                    TypeName(type));
    if (stored->type != type)
        throw std::invalid_argument("save data under key \"" + std::string(key) + "\" is a " +
                                    TypeName(stored->type) + ", not a " + TypeName(type));
    return *stored;
}

// `value` must point to an int, bool, float or std::string_view, as `type` says; nothing checks
// the match.
void SaveStore::Write(std::string_view key, ValueType type, const void* value) {
    // May replace the connection or throw, so it runs before the transaction begins and before
    // db() is asked for.
    _file.PrepareWrite();
    // Takes the write lock at once. If that fails, no transaction is open, so the call can stay
    // outside the try block.
    _file.Exec("BEGIN IMMEDIATE");
    try {
        SqliteStatement upsert(_file.db(),
                               "INSERT INTO entries(key, type, value) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                               kContext);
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
        _file.Exec("COMMIT");
    } catch (...) {
        // Calls SQLite directly because Exec throws on failure, which would hide the error being
        // passed on.
        sqlite3_exec(_file.db(), "ROLLBACK", nullptr, nullptr, nullptr);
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

// Leaves `value` untouched on false, so a caller can preset a default. An int under the key is not
// converted.
bool SaveStore::TryGetFloat(std::string_view key, float& value) const {
    auto stored = Read(key);
    if (!stored || !stored->readable || stored->type != ValueType::Float) return false;
    value = static_cast<float>(stored->real);
    return true;
}

// Deleting an absent key is no error, though a file that still cannot be written throws. The
// single statement commits by itself.
void SaveStore::DeleteKey(std::string_view key) {
    _file.PrepareWrite();
    SqliteStatement remove(_file.db(), "DELETE FROM entries WHERE key = ?1", kContext);
    remove.BindText(1, key);
    remove.Step();
}

// Removes the rows but keeps the table, so the file still passes the schema check when next
// opened.
void SaveStore::DeleteAll() {
    _file.PrepareWrite();
    _file.Exec("DELETE FROM entries");
}

}  // namespace Engine
