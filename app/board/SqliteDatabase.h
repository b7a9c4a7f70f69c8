#pragma once
// The embedded store's database: one SQLite file in WAL mode. Writes go
// through a single connection, one transaction at a time, each synced to disk
// before Write returns; reads use a pool of their own connections, which WAL
// lets run beside the writer.
#include <memory>
#include <mutex>
#include <string>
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
    bool Healthy() override;
    void Flush() override;

private:
    std::unique_ptr<SqliteConnection> Open(bool writer);

    std::string _path;
    std::mutex _writeMutex;
    std::unique_ptr<SqliteConnection> _writer;
    std::mutex _poolMutex;
    std::vector<std::unique_ptr<SqliteConnection>> _readers;
};

}  // namespace Vornik::Board
