#pragma once
// The embedded store's database: one SQLite file in WAL mode. Writes go
// through a single connection; writes that arrive while a commit is on its
// way to disk are committed together after it, each in a savepoint of one
// transaction, so one sync serves them all; none returns before its commit
// is synced. A thread of its own folds the log back into the file, so no
// commit waits for that. Reads use a pool of their own connections, which
// WAL lets run beside the writer.
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/SqlDatabase.h"

namespace Vornik::Board {

class SqliteConnection;

class SqliteDatabase : public SqlDatabase {
public:
    explicit SqliteDatabase(std::string path);
    ~SqliteDatabase() override;

    Dialect dialect() const override { return Dialect::Sqlite; }
    void Write(const std::function<void(SqlConnection&)>& work) override;
    void Read(const std::function<void(SqlConnection&)>& work) override;
    SqlRows Query(const std::string& sql, const std::vector<SqlValue>& values) override;
    bool Healthy() override;
    void Flush() override;

private:
    struct PendingWrite {
        const std::function<void(SqlConnection&)>* work;
        std::exception_ptr error;
        bool done = false;
    };

    std::unique_ptr<SqliteConnection> Open(bool writer);
    std::unique_ptr<SqliteConnection> TakeReader();
    void GiveReader(std::unique_ptr<SqliteConnection> connection);
    void Commit(const std::vector<PendingWrite*>& batch);
    void Checkpoints();

    std::string _path;
    std::mutex _writeMutex;  // the writer connection
    std::unique_ptr<SqliteConnection> _writer;
    std::mutex _queueMutex;
    std::condition_variable _committed;
    std::vector<PendingWrite*> _queue;
    bool _committing = false;
    std::mutex _checkpointMutex;
    std::condition_variable _checkpointWake;
    bool _checkpointDue = false;
    bool _stopping = false;
    std::thread _checkpointer;
    std::mutex _poolMutex;
    std::vector<std::unique_ptr<SqliteConnection>> _readers;
};

}  // namespace Vornik::Board
