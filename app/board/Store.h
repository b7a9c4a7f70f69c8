#pragma once
// What the leaderboard keeps, independent of where it keeps it: players,
// submitted runs and each player's best entry per board and period, with
// exact ranks that never count a board row by row.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vornik::Board {

// Why a store operation failed, so the caller can answer with the right
// status: the database is down or refuses writes (disk full), or the input
// collides with stored data.
class StoreError : public std::runtime_error {
public:
    enum class Kind { Unavailable, Full, Conflict };
    StoreError(Kind kind, const std::string& what) : std::runtime_error(what), _kind(kind) {}
    Kind kind() const { return _kind; }

private:
    Kind _kind;
};

struct PlayerRecord {
    std::string id;
    std::string tokenHash;  // raw digest bytes
    std::string name;
    std::int64_t createdAt = 0;  // microseconds since the epoch, UTC
};

struct Entry {
    std::int64_t rank = 0;
    std::string player;
    std::string name;
    std::int64_t score = 0;
    std::int64_t at = 0;  // when the best run was submitted, microseconds UTC
    std::int64_t run = 0;
};

// Where a page of the listing starts: after this entry (exclusive).
struct Cursor {
    std::int64_t score = 0;
    std::int64_t at = 0;
    std::string player;
};

struct Neighbourhood {
    std::optional<Entry> entry;
    std::vector<Entry> above;  // best first
    std::vector<Entry> below;
};

struct Submission {
    std::string player;
    int board = 0;
    std::int64_t score = 0;
    int version = 0;
    std::string run;  // compressed run bytes
    std::string key;  // idempotency key, unique per player
    std::int64_t at = 0;
    std::vector<std::string> periods;  // period keys this submission counts in
};

struct PeriodRank {
    std::string period;
    std::int64_t rank = 0;
    std::int64_t best = 0;  // the player's best on that period after this submission
};

struct SubmitResult {
    bool replayed = false;  // the idempotency key was seen before: nothing changed
    std::int64_t run = 0;
    int board = 0;
    std::int64_t score = 0;
    std::vector<PeriodRank> ranks;
};

struct StoredRun {
    int board = 0;
    int version = 0;
    std::string player;
    std::int64_t score = 0;
    std::string data;  // compressed
};

class Store {
public:
    virtual ~Store();

    // Creates the tables or brings them to the current schema version.
    virtual void Migrate() = 0;
    virtual int SchemaVersion() = 0;

    virtual void CreatePlayer(const PlayerRecord& player) = 0;
    virtual std::optional<PlayerRecord> FindPlayer(const std::string& id) = 0;
    virtual bool Rename(const std::string& id, const std::string& name) = 0;

    // The outcome of an earlier submission with this key, if any.
    virtual std::optional<SubmitResult> FindSubmission(const std::string& player, const std::string& key) = 0;
    // Stores the run and raises the player's entries where it is their new
    // best, atomically; durable when it returns. A key seen before returns
    // the first outcome and changes nothing.
    virtual SubmitResult Submit(const Submission& submission) = 0;

    virtual std::vector<Entry> Top(int board, const std::string& period, int limit,
                                   const std::optional<Cursor>& after) = 0;
    virtual Neighbourhood Around(int board, const std::string& period, const std::string& player, int k) = 0;
    // Rank a score would have now (1 + entries strictly better).
    virtual std::int64_t RankOf(int board, const std::string& period, std::int64_t score) = 0;
    virtual std::optional<StoredRun> Run(std::int64_t id) = 0;

    // True when reads can reach the data; Writable: writes too (with a read
    // replica, reads can go on while the primary is away).
    virtual bool Healthy() = 0;
    virtual bool Writable() = 0;
    // Everything acknowledged is on disk; called at shutdown.
    virtual void Flush() = 0;
};

}  // namespace Vornik::Board
