#pragma once
#include <filesystem>
#include <string>

struct sqlite3;

namespace Engine {

// One SQLite file of the program's own: opened with a write-ahead journal and
// full syncs, checked for integrity and for its table's columns, and created
// with its schema when new. A file that is damaged or holds something else is
// set aside under a new name (never deleted) with its journal, and a fresh
// one is made; when no file can be used at all the data lives in memory for
// the run. Every step is logged under the data's name.
class SqliteFile {
public:
    struct Schema {
        const char* table;    // the table whose columns identify the file
        const char* columns;  // its column names in order, each followed by a comma
        const char* create;   // statements that make the schema (IF NOT EXISTS)
    };
    struct Names {
        const char* data;     // "Save data": the subject of the messages and errors
        const char* lost;     // "settings will not be kept"
        const char* fresh;    // "starting with empty save data"
    };

    // Opens (creating when needed) `directory` / `fileName`.
    SqliteFile(const std::filesystem::path& directory, std::string_view fileName, Schema schema, Names names);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* db() const { return _db; }
    // The file asked for (empty when its directory could not be made or a
    // damaged file could not be moved); persistent() tells whether it is used.
    const std::filesystem::path& path() const { return _path; }
    bool persistent() const { return _persistent; }
    // What errors from this file start with ("save data").
    const std::string& context() const { return _context; }

    // Runs statements; throws std::runtime_error on failure.
    void Exec(const char* sql);

private:
    bool OpenAndCheck(std::string& problem);
    void MoveAside(const std::string& problem);
    void Close();

    std::filesystem::path _path;
    Schema _schema;
    Names _names;
    std::string _context;
    sqlite3* _db = nullptr;
    bool _persistent = false;
};

}  // namespace Engine
