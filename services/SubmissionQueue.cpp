/*
 * Keeps unsent scores and the player's server credentials in two tables of one SQLite file. A
 * submission goes in through Enqueue, is read in insertion order by Oldest, and leaves through
 * Remove, which finds it by the key that Enqueue returned. The player table holds at most one row,
 * shared by the credential methods. Methods that change a table call PrepareWrite on the file
 * before they run their statement. Nothing is cached here, so a read reflects the table at that
 * moment.
 */
#include "services/SubmissionQueue.h"

#include <random>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/save/SqliteStatement.h"

namespace Vornik {

namespace {

constexpr const char* kContext = "online board queue";

// The CHECK limits the player table to a single row with id 1. AUTOINCREMENT does not reuse an id
// even after the newest row is deleted, so ordering by id is insertion order. UNIQUE makes an
// insert with a repeated key fail and gives Remove an index to search.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS player(id INTEGER PRIMARY KEY CHECK(id = 1), player TEXT NOT NULL, "
    "token TEXT NOT NULL, name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS submissions(id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT NOT NULL UNIQUE, "
    "board INTEGER NOT NULL, score INTEGER NOT NULL, name TEXT NOT NULL, run TEXT NOT NULL, "
    "version INTEGER NOT NULL)";

}  // namespace

SubmissionQueue::SubmissionQueue(const std::filesystem::path& directory)
    : _file(directory, kFileName, {kCreateSchema},
            {"Online board queue", "scores for the online board will not be kept",
             "starting with no waiting scores"}) {
    // The file holds the player's token: only its owner may read it.
    if (_file.persistent()) {
        // The overload with an error code does not throw, so a file system that cannot set these
        // permissions does not stop the queue from opening.
        std::error_code ignored;
        std::filesystem::permissions(_file.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace, ignored);
    }
}

std::string SubmissionQueue::NewKey() {
    // The system's random source (getrandom on Linux, the browser's crypto in
    // a page): keys of two players or two games never meet.
    std::random_device source;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 4; ++i) {
        // Each word gives 32 bits, taken four at a time from the top, so four words make 32
        // digits. Leading zeros are kept: 0x0A2B3C4D adds "0a2b3c4d".
        const std::uint32_t word = source();
        for (int shift = 28; shift >= 0; shift -= 4) key += kHex[(word >> shift) & 15];
    }
    return key;
}

std::string SubmissionQueue::Enqueue(int board, std::int64_t score, std::string_view name, std::string_view run,
                                     int version) {
    std::string key = NewKey();
    _file.PrepareWrite();
    Engine::SqliteStatement insert(_file.db(),
                                   "INSERT INTO submissions(key, board, score, name, run, version) "
                                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
                                   kContext);
    // Parameters are numbered from 1 in the order of the column list, while the result columns in
    // Oldest count from 0.
    insert.BindText(1, key);
    insert.BindInt(2, board);
    insert.BindInt(3, score);
    insert.BindText(4, name);
    insert.BindText(5, run);
    insert.BindInt(6, version);
    insert.Step();
    return key;
}

std::optional<SubmissionQueue::Submission> SubmissionQueue::Oldest() const {
    Engine::SqliteStatement select(_file.db(),
                                   "SELECT id, key, board, score, name, run, version FROM submissions "
                                   "ORDER BY id LIMIT 1",
                                   kContext);
    // No row means an empty queue, which is a normal answer and not an error.
    if (!select.Step()) return std::nullopt;
    Submission s;
    s.id = select.Int(0);
    s.key = select.Text(1);
    s.board = static_cast<int>(select.Int(2));
    s.score = select.Int(3);
    s.name = select.Text(4);
    s.run = select.Text(5);
    s.version = static_cast<int>(select.Int(6));
    return s;
}

// A key that is not in the table matches no row, so removing the same submission twice changes
// nothing the second time.
void SubmissionQueue::Remove(std::string_view key) {
    _file.PrepareWrite();
    Engine::SqliteStatement remove(_file.db(), "DELETE FROM submissions WHERE key = ?1", kContext);
    remove.BindText(1, key);
    remove.Step();
}

int SubmissionQueue::waiting() const {
    Engine::SqliteStatement count(_file.db(), "SELECT count(*) FROM submissions", kContext);
    // An aggregate without GROUP BY yields one row even for an empty table, so the count can be
    // read without testing for a row.
    count.Step();
    return static_cast<int>(count.Int(0));
}

std::optional<SubmissionQueue::Credentials> SubmissionQueue::credentials() const {
    Engine::SqliteStatement select(_file.db(), "SELECT player, token, name FROM player WHERE id = 1", kContext);
    if (!select.Step()) return std::nullopt;
    return Credentials{select.Text(0), select.Text(1), select.Text(2)};
}

void SubmissionQueue::SetCredentials(const Credentials& credentials) {
    _file.PrepareWrite();
    // The first call inserts row 1; a later one conflicts on the id and overwrites all three
    // columns instead. The numbered parameters appear in both halves, so each value is bound once.
    Engine::SqliteStatement upsert(_file.db(),
                                   "INSERT INTO player(id, player, token, name) VALUES(1, ?1, ?2, ?3) "
                                   "ON CONFLICT(id) DO UPDATE SET player = ?1, token = ?2, name = ?3",
                                   kContext);
    upsert.BindText(1, credentials.player);
    upsert.BindText(2, credentials.token);
    upsert.BindText(3, credentials.name);
    upsert.Step();
}

void SubmissionQueue::SetRegisteredName(std::string_view name) {
    _file.PrepareWrite();
    // Without a registered player this matches no row: a name alone does not create credentials.
    Engine::SqliteStatement update(_file.db(), "UPDATE player SET name = ?1 WHERE id = 1", kContext);
    update.BindText(1, name);
    update.Step();
}

void SubmissionQueue::ClearCredentials() {
    _file.PrepareWrite();
    _file.Exec("DELETE FROM player");
}

}  // namespace Vornik
