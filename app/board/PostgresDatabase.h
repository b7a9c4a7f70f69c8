#pragma once
// The shared store's database: PostgreSQL through libpq, with pools of
// connections to the primary and, optionally, to a read replica. A lost
// connection is replaced on the next use; a write whose connection broke
// before its commit is run again on a fresh one.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "board/SqlDatabase.h"

namespace Vornik::Board {

class PostgresConnection;

class PostgresDatabase : public SqlDatabase {
public:
    // `readUrl` empty: reads go to the primary too.
    PostgresDatabase(std::string url, std::string readUrl = {});
    ~PostgresDatabase() override;

    Dialect dialect() const override { return Dialect::Postgres; }
    void Write(const std::function<void(SqlConnection&)>& work) override;
    void Read(const std::function<void(SqlConnection&)>& work) override;
    SqlRows Query(const std::string& sql, const std::vector<SqlValue>& values) override;
    bool Healthy() override;
    bool Writable() override;
    void Flush() override {}

private:
    class Pool {
    public:
        explicit Pool(std::string url);
        ~Pool();
        std::unique_ptr<PostgresConnection> Take();
        void Give(std::unique_ptr<PostgresConnection> connection);
        const std::string& url() const { return _url; }

    private:
        std::string _url;
        std::mutex _mutex;
        std::vector<std::unique_ptr<PostgresConnection>> _idle;
    };
    // `work` on a connection of `pool`, in a read-only transaction unless `alone`.
    void ReadOn(Pool& pool, const std::function<void(SqlConnection&)>& work, bool alone = false);
    void ReadAny(const std::function<void(SqlConnection&)>& work, bool alone);

    Pool _primary;
    std::unique_ptr<Pool> _replica;
};

}  // namespace Vornik::Board
