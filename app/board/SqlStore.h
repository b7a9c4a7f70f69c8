#pragma once
// The store over a SQL database (SQLite or PostgreSQL): the same tables,
// migrations and queries on both, with counts per score bucket beside the
// entries so ranks cost a bounded number of rows.
#include <memory>
#include <mutex>

#include "board/SqlDatabase.h"
#include "board/Store.h"

namespace Vornik::Board {

class Standings;

class SqlStore : public Store {
public:
    // Where board reads are answered: by statements on the database, or
    // from the listing held in memory (Standings), which is right only
    // while no other process writes the database (the embedded store).
    enum class Reads { Database, Memory };
    explicit SqlStore(std::unique_ptr<SqlDatabase> database, Reads reads = Reads::Database);
    ~SqlStore() override;

    void Migrate() override;
    int SchemaVersion() override;
    void CreatePlayer(const PlayerRecord& player) override;
    std::optional<PlayerRecord> FindPlayer(const std::string& id) override;
    bool Rename(const std::string& id, const std::string& name) override;
    std::optional<SubmitResult> FindSubmission(const std::string& player, const std::string& key) override;
    SubmitResult Submit(const Submission& submission) override;
    std::vector<Entry> Top(int board, const std::string& period, int limit, const std::optional<Cursor>& after) override;
    Neighbourhood Around(int board, const std::string& period, const std::string& player, int k) override;
    std::int64_t RankOf(int board, const std::string& period, std::int64_t score) override;
    std::optional<StoredRun> Run(std::int64_t id) override;
    bool Healthy() override;
    bool Writable() override;
    void Flush() override;

    // The schema version this build brings a database to.
    static int LatestVersion();

private:
    std::unique_ptr<SqlDatabase> _db;
    std::unique_ptr<Standings> _standings;
    // Renames reach the listing in memory in the order they commit.
    std::mutex _renameMutex;
};

}  // namespace Vornik::Board
