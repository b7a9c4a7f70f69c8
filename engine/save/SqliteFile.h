#pragma once
#include <filesystem>
#include <string>

struct sqlite3;

namespace Engine {

// One SQLite file of the program's own: opened with a write-ahead journal and
// full syncs (in the browser a rollback journal, and the page mirrors the file
// to IndexedDB after each commit), checked for integrity and for its whole
// schema (tables, columns, types, constraints and indexes), and created with
// its schema when new.
//
// - A file that is damaged or holds something else is set aside under a new
//   name (never deleted) with its journal, and a fresh one is made.
// - A file that can be read but not written (a read-only file or folder, a
//   full disk, an I/O error) is opened read-only: its data is shown, writes
//   fail with the cause, and each write first tries to open it for writing
//   again.
// - When no file can be used at all the data lives in memory for the run.
// Every step is logged under the data's name with the real cause.
class SqliteFile {
public:
    struct Schema {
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
    // True when the data comes from the file (also when it is read-only).
    bool persistent() const { return _persistent; }
    // True when the file could only be opened for reading.
    bool readOnly() const { return _readOnly; }
    // What errors from this file start with ("save data").
    const std::string& context() const { return _context; }

    // Before a write: opens a read-only file for writing again when it can
    // be, and otherwise throws std::runtime_error naming the cause. A store
    // that lives in memory is always writable; when it does because its file
    // could not be made (and nothing is in its place), the file is made now
    // if it can be, with everything the memory holds.
    void PrepareWrite();

    // Runs statements; throws std::runtime_error on failure.
    void Exec(const char* sql);

    // Why a file cannot be written, in words, from an SQLite result code and
    // the system's errno ("the disk is full", "the file system is read-only").
    static std::string DescribeFailure(int sqliteCode, int systemErrno);
    // What the last call on `db` failed with: the cause in those words when
    // the file could not be written, SQLite's message otherwise.
    static std::string LastError(sqlite3* db);

private:
    enum class Outcome { Ok, Damaged, Unusable };
    Outcome OpenAndCheck(bool writable, std::string& problem);
    Outcome Check(const char* name, int flags, std::string& problem);
    bool OpenReadOnly(std::string& problem);
    void OpenInMemory();
    // True when neither the file nor its write-ahead log holds anything.
    bool HoldsNothing() const;
    void MakeFileFromMemory();
    // Copies every row of every table of `from` into the open file.
    void CopyRows(sqlite3* from);
    void MoveAside(const std::string& problem);
    void Close();

    std::filesystem::path _path;
    Schema _schema;
    Names _names;
    std::string _context;
    std::string _expectedSchema;
    std::string _readOnlyCause;
    sqlite3* _db = nullptr;
    bool _persistent = false;
    bool _readOnly = false;
    bool _makeFileLater = false;  // in memory because the file could not be made
};

}  // namespace Engine
