#include "board/SqliteDatabase.h"

#include <sqlite3.h>

#include <unordered_map>

#include "board/Store.h"

namespace Vornik::Board {

namespace {

// Beyond this the file is read with read(); a million entries take about 200 MB.
constexpr std::int64_t kMapBytes = std::int64_t{4} << 30;
// Log pages after which it is folded into the file (SQLite's default mark).
constexpr int kCheckpointPages = 1000;

StoreError ErrorOf(sqlite3* db, int code, const std::string& doing) {
    const std::string message = doing + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    switch (code & 0xff) {
        case SQLITE_FULL: return StoreError(StoreError::Kind::Full, "the disk is full (" + message + ")");
        case SQLITE_CONSTRAINT: return StoreError(StoreError::Kind::Conflict, message);
        default: return StoreError(StoreError::Kind::Unavailable, message);
    }
}

}  // namespace

// One open connection with its prepared statements, kept for reuse.
class SqliteConnection : public SqlConnection {
public:
    SqliteConnection(const std::string& path, bool writer) {
        int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            StoreError error = ErrorOf(_db, rc, "cannot open " + path);
            sqlite3_close(_db);
            _db = nullptr;
            throw error;
        }
        sqlite3_busy_timeout(_db, 5000);
        // WAL lets readers go on beside the writer; FULL syncs the log at
        // every commit, so an answered submission survives a crash.
        if (writer) {
            Exec("PRAGMA journal_mode=WAL", {});
            Exec("PRAGMA synchronous=FULL", {});
            // Checkpoints run on a thread of their own (Checkpoints);
            // the log hook set by SqliteDatabase replaces SQLite's own.
        } else {
            Exec("PRAGMA query_only=1", {});
            // Reads of a large board touch pages all over the file: mapped,
            // they are read in place rather than copied in by a system call
            // each, and the page cache is shared by every reader.
            Exec("PRAGMA mmap_size=" + std::to_string(kMapBytes), {});
        }
        Exec("PRAGMA foreign_keys=ON", {});
    }
    ~SqliteConnection() override {
        for (auto& [sql, statement] : _statements) sqlite3_finalize(statement);
        sqlite3_close(_db);
    }

    SqlRows Exec(const std::string& sql, const std::vector<SqlValue>& values) override {
        sqlite3_stmt* statement = Prepare(sql);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (std::size_t i = 0; i < values.size(); ++i) Bind(statement, static_cast<int>(i + 1), values[i]);
        SqlRows rows;
        for (;;) {
            int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                sqlite3_reset(statement);
                throw ErrorOf(_db, rc, "statement failed");
            }
            const int columns = sqlite3_column_count(statement);
            std::vector<std::optional<std::string>> row(columns);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_NULL: break;
                    case SQLITE_INTEGER: row[c] = std::to_string(sqlite3_column_int64(statement, c)); break;
                    default: {
                        const void* data = sqlite3_column_blob(statement, c);
                        const int size = sqlite3_column_bytes(statement, c);
                        row[c] = std::string(static_cast<const char*>(data ? data : ""), size);
                    }
                }
            }
            rows.AddRow(std::move(row));
        }
        rows.SetAffected(sqlite3_changes(_db));
        sqlite3_reset(statement);
        return rows;
    }

    sqlite3* handle() const { return _db; }

private:
    sqlite3_stmt* Prepare(const std::string& sql) {
        auto found = _statements.find(sql);
        if (found != _statements.end()) return found->second;
        // The shared statements number their values $1, $2...; SQLite spells
        // numbered parameters ?1, ?2.
        std::string text = sql;
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '$' && text[i + 1] >= '0' && text[i + 1] <= '9') text[i] = '?';
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v3(_db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) throw ErrorOf(_db, rc, "cannot prepare '" + sql.substr(0, 60) + "'");
        _statements.emplace(sql, statement);
        return statement;
    }

    static void Bind(sqlite3_stmt* statement, int index, const SqlValue& value) {
        if (std::holds_alternative<std::nullptr_t>(value)) {
            sqlite3_bind_null(statement, index);
        } else if (auto* number = std::get_if<std::int64_t>(&value)) {
            sqlite3_bind_int64(statement, index, *number);
        } else if (auto* text = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            const std::string& bytes = std::get<SqlBlob>(value).bytes;
            sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        }
    }

    sqlite3* _db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> _statements;
};

SqliteDatabase::SqliteDatabase(std::string path) : _path(std::move(path)) {
    // SQLite counts its memory use under one process-wide mutex at every
    // allocation, which serialises the readers of all threads; nothing here
    // reads the counts. Only possible before SQLite's first use in the
    // process (else it answers SQLITE_MISUSE and keeps counting).
    static const int unused = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)unused;
    _writer = Open(true);
    // A log left by a crash or a bulk load is folded in and emptied now,
    // while nothing else uses the file: pages read from the log are copied
    // in by a system call each, pages of the file are mapped.
    sqlite3_wal_checkpoint_v2(_writer->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_wal_hook(
        _writer->handle(),
        [](void* self, sqlite3*, const char*, int pages) {
            if (pages >= kCheckpointPages) {
                auto* database = static_cast<SqliteDatabase*>(self);
                {
                    std::lock_guard lock(database->_checkpointMutex);
                    database->_checkpointDue = true;
                }
                database->_checkpointWake.notify_all();
            }
            return SQLITE_OK;
        },
        this);
    _checkpointer = std::thread([this] { Checkpoints(); });
}

SqliteDatabase::~SqliteDatabase() {
    {
        std::lock_guard lock(_checkpointMutex);
        _stopping = true;
    }
    _checkpointWake.notify_all();
    _checkpointer.join();
}

std::unique_ptr<SqliteConnection> SqliteDatabase::Open(bool writer) {
    return std::make_unique<SqliteConnection>(_path, writer);
}

void SqliteDatabase::Write(const std::function<void(SqlConnection&)>& work) {
    PendingWrite mine{&work, nullptr, false};
    std::unique_lock lock(_queueMutex);
    _queue.push_back(&mine);
    while (!mine.done) {
        if (_committing) {
            _committed.wait(lock);
            continue;
        }
        // No commit under way: this caller commits everything queued.
        _committing = true;
        std::vector<PendingWrite*> batch;
        batch.swap(_queue);
        lock.unlock();
        Commit(batch);
        lock.lock();
        for (PendingWrite* pending : batch) pending->done = true;
        _committing = false;
        _committed.notify_all();
    }
    if (mine.error) std::rethrow_exception(mine.error);
}

void SqliteDatabase::Commit(const std::vector<PendingWrite*>& batch) {
    std::lock_guard lock(_writeMutex);
    sqlite3* db = _writer->handle();
    auto failAll = [&](std::exception_ptr error) {
        for (PendingWrite* pending : batch)
            if (!pending->error) pending->error = error;
    };
    auto rollBack = [&] {
        // A failed statement may already have ended the transaction.
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    try {
        _writer->Exec("BEGIN IMMEDIATE", {});
    } catch (...) {
        return failAll(std::current_exception());
    }
    const bool alone = batch.size() == 1;
    for (PendingWrite* pending : batch) {
        try {
            if (!alone) _writer->Exec("SAVEPOINT batched", {});
            (*pending->work)(*_writer);
            if (!alone) _writer->Exec("RELEASE batched", {});
        } catch (...) {
            pending->error = std::current_exception();
            if (alone || sqlite3_get_autocommit(db)) {
                // The transaction is gone (or was this write's alone): the
                // writes before it in the batch are lost with it.
                rollBack();
                return failAll(pending->error);
            }
            // Only this write is undone; the others go on.
            sqlite3_exec(db, "ROLLBACK TO batched", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "RELEASE batched", nullptr, nullptr, nullptr);
        }
    }
    try {
        _writer->Exec("COMMIT", {});
    } catch (...) {
        rollBack();
        failAll(std::current_exception());
    }
}

// Folds the log into the main file once it has grown past SQLite's usual
// mark, off the commit path: a commit only appends to the log and syncs it.
// A passive checkpoint never waits for readers or the writer; what it cannot
// fold now it folds at a later commit's call.
void SqliteDatabase::Checkpoints() {
    std::unique_ptr<SqliteConnection> connection;
    std::unique_lock lock(_checkpointMutex);
    for (;;) {
        _checkpointWake.wait(lock, [this] { return _stopping || _checkpointDue; });
        if (_stopping) return;
        _checkpointDue = false;
        lock.unlock();
        try {
            if (!connection) connection = std::make_unique<SqliteConnection>(_path, true);
            sqlite3_wal_checkpoint_v2(connection->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } catch (const StoreError&) {
            // The file cannot be opened now (disk full, gone): try again later.
        }
        lock.lock();
    }
}

std::unique_ptr<SqliteConnection> SqliteDatabase::TakeReader() {
    {
        std::lock_guard lock(_poolMutex);
        if (!_readers.empty()) {
            auto connection = std::move(_readers.back());
            _readers.pop_back();
            return connection;
        }
    }
    return Open(false);
}

void SqliteDatabase::GiveReader(std::unique_ptr<SqliteConnection> connection) {
    std::lock_guard lock(_poolMutex);
    _readers.push_back(std::move(connection));
}

// Outside a transaction a statement reads one state of the file by itself.
SqlRows SqliteDatabase::Query(const std::string& sql, const std::vector<SqlValue>& values) {
    std::unique_ptr<SqliteConnection> connection = TakeReader();
    SqlRows rows = connection->Exec(sql, values);
    GiveReader(std::move(connection));
    return rows;
}

void SqliteDatabase::Read(const std::function<void(SqlConnection&)>& work) {
    std::unique_ptr<SqliteConnection> connection = TakeReader();
    connection->Exec("BEGIN", {});
    try {
        work(*connection);
        connection->Exec("COMMIT", {});
    } catch (...) {
        if (!sqlite3_get_autocommit(connection->handle()))
            sqlite3_exec(connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    GiveReader(std::move(connection));
}

bool SqliteDatabase::Healthy() {
    try {
        Read([](SqlConnection& c) { c.Exec("SELECT 1", {}); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void SqliteDatabase::Flush() {
    std::lock_guard lock(_writeMutex);
    // Folds the log into the main file, so the folder is complete on its own.
    sqlite3_wal_checkpoint_v2(_writer->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

}  // namespace Vornik::Board
