/*
 * Runs units of work on pooled libpq connections, wrapping them in transactions and repeating them
 * when a failure allows it. Write uses the primary alone; reads try the replica first, if there is
 * one, and then the primary. A connection records why its last statement failed, and Write reads
 * that record to choose between running again and giving up. A connection is owned by one caller
 * from Take to Give, so it needs no lock; only the idle list is shared. Work handed in may run
 * several times and must start afresh each time.
 */
#include "board/PostgresDatabase.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "board/Store.h"

namespace Vornik::Board {

namespace {

constexpr unsigned kByteaType = 17;

// The error of a failed statement, by its SQLSTATE class.
StoreError ErrorOf(PGconn* conn, const PGresult* result, const std::string& doing) {
    // A failure without a server answer, such as a broken link, has no SQLSTATE. It ends up as
    // Unavailable below, and without a result the message comes from the connection.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = doing + ": " + (result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    const std::string code = state ? state : "";
    if (code == "53100") return StoreError(StoreError::Kind::Full, "the database's disk is full (" + message + ")");
    // Class 23 is the integrity constraint violations: 23505, a duplicate key, becomes a Conflict.
    // Other codes, apart from the full disk, count as Unavailable, which is also what lets ReadAny
    // turn to the primary.
    if (code.rfind("23", 0) == 0) return StoreError(StoreError::Kind::Conflict, message);
    return StoreError(StoreError::Kind::Unavailable, message);
}

// Both codes mean the server has aborted the transaction, so none of its changes were kept and it
// can be run again from BEGIN.
bool Retryable(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0);
}

}  // namespace

class PostgresConnection : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url) {
        // A connect timeout of our own, unless the address sets one.
        const char* keys[] = {"connect_timeout", "dbname", nullptr};
        // The final argument 1 has libpq expand the address given as dbname. Later settings
        // override earlier ones, so the timeout must stand before it for the address to win.
        const char* values[] = {"3", url.c_str(), nullptr};
        _conn = PQconnectdbParams(keys, values, 1);
        if (PQstatus(_conn) != CONNECTION_OK) {
            // The message belongs to the connection, so it is copied into the error before
            // PQfinish frees it. The destructor does not run when a constructor throws, hence the
            // explicit call.
            StoreError error(StoreError::Kind::Unavailable,
                             std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(_conn));
            PQfinish(_conn);
            throw error;
        }
        PQclear(PQexec(_conn, "SET client_min_messages = warning"));
        // Statements are prepared once per connection and planned once, for
        // any values (a plan per call cost more than the read itself). Such
        // a plan's estimates are made for any limit and are large: without
        // this, they would have each call compiled to machine code first.
        PQclear(PQexec(_conn, "SET plan_cache_mode = force_generic_plan"));
        PQclear(PQexec(_conn, "SET jit = off"));
    }
    ~PostgresConnection() override { PQfinish(_conn); }

    bool ok() const { return PQstatus(_conn) == CONNECTION_OK; }
    // Whether the last failure may be run again: a serialization failure or
    // deadlock, or a connection lost before the commit was sent.
    bool retryable() const { return _retryable; }
    // True when the link broke during COMMIT: the server may or may not have applied the
    // transaction.
    bool lostInCommit() const { return _lostInCommit; }
    void ResetFailure() { _retryable = _lostInCommit = false; }

    SqlRows Exec(const std::string& sql, const std::vector<SqlValue>& params) override {
        PGresult* result = nullptr;
        if (params.empty()) {
            // Plain statements (transaction control, schema changes) cannot be prepared.
            result = PQexec(_conn, sql.c_str());
        } else {
            // The reference stays valid because an unordered_map does not move its elements when
            // it grows.
            const std::string& name = Prepare(sql, static_cast<int>(params.size()));
            // Holds the bytes that the pointers below refer to until the call returns. It is sized
            // once, up front: growing it could move short strings and leave those pointers
            // dangling.
            std::vector<std::string> texts(params.size());
            std::vector<const char*> pointers(params.size());
            std::vector<int> lengths(params.size()), formats(params.size());
            for (std::size_t i = 0; i < params.size(); ++i) {
                const SqlValue& v = params[i];
                if (std::holds_alternative<std::nullptr_t>(v)) {
                    // A null pointer is how libpq is told of an SQL NULL; an empty string has a
                    // valid pointer and length 0.
                    pointers[i] = nullptr;
                    continue;
                }
                if (auto* n = std::get_if<std::int64_t>(&v)) texts[i] = std::to_string(*n);
                else if (auto* t = std::get_if<std::string>(&v)) texts[i] = *t;
                else {
                    texts[i] = std::get<SqlBlob>(v).bytes;
                    // Format 1 is binary: the bytes go unescaped and the length counts, so zero
                    // bytes survive. For text parameters libpq ignores the length and stops at the
                    // terminating zero.
                    formats[i] = 1;
                }
                pointers[i] = texts[i].data();
                lengths[i] = static_cast<int>(texts[i].size());
            }
            // The final 0 asks for results as text, which is why Take has to unescape bytea
            // columns.
            result = PQexecPrepared(_conn, name.c_str(), static_cast<int>(params.size()), pointers.data(), lengths.data(),
                                    formats.data(), 0);
        }
        return Take(result, sql);
    }

private:
    // Statements are keyed by their exact SQL text and named s0, s1 and so on. The map lives as
    // long as the connection, as prepared statements do on the server. Each distinct text adds an
    // entry, so varying values belong in parameters, not in the SQL.
    const std::string& Prepare(const std::string& sql, int count) {
        auto found = _prepared.find(sql);
        if (found != _prepared.end()) return found->second;
        std::string name = "s" + std::to_string(_prepared.size());
        PGresult* result = PQprepare(_conn, name.c_str(), sql.c_str(), count, nullptr);
        // Throws when preparing failed, before anything is stored, so the map names only
        // statements the server knows.
        Take(result, sql);
        return _prepared.emplace(sql, std::move(name)).first->second;
    }

    // Takes ownership of the result and clears it on success and on a failed statement alike. A
    // null result, which libpq returns when it could not send or ran out of memory, counts as a
    // failure.
    SqlRows Take(PGresult* result, const std::string& sql) {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const bool lost = PQstatus(_conn) != CONNECTION_OK;
            // Losing the link before COMMIT makes the server discard the open transaction, so a
            // rerun cannot apply it twice. The test compares the exact text, so the commit must be
            // sent as "COMMIT" and nothing else.
            _retryable = Retryable(result) || (lost && sql != "COMMIT");
            _lostInCommit = lost && sql == "COMMIT";
            // Built before PQclear, which frees the message it copies.
            StoreError error = ErrorOf(_conn, result, "PostgreSQL statement failed");
            PQclear(result);
            throw error;
        }
        SqlRows rows;
        const int count = PQntuples(result), columns = PQnfields(result);
        for (int r = 0; r < count; ++r) {
            std::vector<std::optional<std::string>> row(columns);
            for (int c = 0; c < columns; ++c) {
                // Leaves the cell as nullopt, so NULL stays distinct from an empty string.
                if (PQgetisnull(result, r, c)) continue;
                const char* value = PQgetvalue(result, r, c);
                if (PQftype(result, c) == kByteaType) {
                    std::size_t size = 0;
                    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &size);
                    row[c] = std::string(reinterpret_cast<char*>(bytes), size);
                    PQfreemem(bytes);
                } else {
                    row[c] = std::string(value, PQgetlength(result, r, c));
                }
            }
            rows.AddRow(std::move(row));
        }
        const char* tuples = PQcmdTuples(result);
        // The count is an empty string for statements such as BEGIN, on which std::stoll would
        // throw.
        rows.SetAffected(tuples && *tuples ? std::stoll(tuples) : 0);
        PQclear(result);
        return rows;
    }

    PGconn* _conn = nullptr;
    std::unordered_map<std::string, std::string> _prepared;
    bool _retryable = false;
    bool _lostInCommit = false;
};

namespace {

// Ends a failed transaction; a connection that cannot even do that is
// dropped by the pool.
void RollBack(PostgresConnection& connection) {
    // On a dead link there is nothing to undo from here: the server rolls back when the session
    // ends. An error from ROLLBACK itself is swallowed so that the caller can report the original
    // one.
    if (!connection.ok()) return;
    try {
        connection.Exec("ROLLBACK", {});
    } catch (const StoreError&) {
    }
}

}  // namespace

PostgresDatabase::Pool::Pool(std::string url) : _url(std::move(url)) {}

PostgresDatabase::Pool::~Pool() = default;

std::unique_ptr<PostgresConnection> PostgresDatabase::Pool::Take() {
    {
        // The lock covers only the idle list. Connecting may take seconds and happens after it is
        // released, so other callers are not held up. The pool sets no limit: with no idle
        // connection left, each caller opens its own.
        std::lock_guard lock(_mutex);
        while (!_idle.empty()) {
            auto connection = std::move(_idle.back());
            _idle.pop_back();
            // Reads the state libpq last saw without asking the server, so a connection that died
            // while idle can still pass.
            if (connection->ok()) return connection;
        }
    }
    return std::make_unique<PostgresConnection>(_url);
}

void PostgresDatabase::Pool::Give(std::unique_ptr<PostgresConnection> connection) {
    if (!connection->ok()) return;
    std::lock_guard lock(_mutex);
    _idle.push_back(std::move(connection));
}

PostgresDatabase::PostgresDatabase(std::string url, std::string readUrl) : _primary(std::move(url)) {
    // The replica is not contacted here; a wrong read address first shows on a read, which then
    // goes to the primary.
    if (!readUrl.empty()) _replica = std::make_unique<Pool>(std::move(readUrl));
    _primary.Give(_primary.Take());  // fails now, not at the first request, when the address is wrong
}

PostgresDatabase::~PostgresDatabase() = default;

void PostgresDatabase::Write(const std::function<void(SqlConnection&)>& work) {
    // A pooled connection may have died with a server restart unnoticed:
    // the first statement finds out, and the work runs again on a new one.
    constexpr int kAttempts = 4;
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<PostgresConnection> connection;
        try {
            connection = _primary.Take();
        } catch (const StoreError&) {
            // Failed connects and failed transactions share the four attempts. The waits grow with
            // the attempt: 50, 100 and 150 ms here, 10, 20 and 30 ms after a transaction.
            if (attempt == kAttempts) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
            continue;
        }
        // Clears what an earlier user's failure left behind; otherwise a StoreError thrown by the
        // work itself could be taken for a retryable one.
        connection->ResetFailure();
        try {
            connection->Exec("BEGIN", {});
            work(*connection);
            connection->Exec("COMMIT", {});
            _primary.Give(std::move(connection));
            return;
        } catch (const StoreError&) {
            RollBack(*connection);
            // The outcome is unknown, so running the work again here could apply it twice; the
            // choice is left to the caller.
            if (connection->lostInCommit())
                throw StoreError(StoreError::Kind::Unavailable,
                                 "the database connection was lost during the commit; send the same request again");
            // Read before Give, which moves the connection away and leaves the pointer null.
            const bool again = connection->retryable() && attempt < kAttempts;
            _primary.Give(std::move(connection));
            if (!again) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
        } catch (...) {
            // Exceptions of other types end the transaction too but are not retried.
            RollBack(*connection);
            _primary.Give(std::move(connection));
            throw;
        }
    }
}

void PostgresDatabase::ReadOn(Pool& pool, const std::function<void(SqlConnection&)>& work, bool alone) {
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<PostgresConnection> connection = pool.Take();
        connection->ResetFailure();
        try {
            // Repeatable read gives the statements of the work one common snapshot, so a count and
            // a list read together agree.
            if (!alone) connection->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {});
            work(*connection);
            if (!alone) connection->Exec("COMMIT", {});
            pool.Give(std::move(connection));
            return;
        } catch (const StoreError&) {
            // Noted before Give takes the connection away. Only a lost link earns the second
            // attempt; a failure to connect, thrown by Take above, passes straight to the caller.
            const bool lost = !connection->ok();
            // For a lone statement no transaction is open; PostgreSQL answers this ROLLBACK with a
            // warning, not an error.
            RollBack(*connection);
            pool.Give(std::move(connection));
            if (!lost || attempt == 2) throw;
        } catch (...) {
            RollBack(*connection);
            pool.Give(std::move(connection));
            throw;
        }
    }
}

// With a replica, the work may run up to four times: twice there, then twice on the primary. A
// replica that cancels a query also counts as Unavailable and leads to the primary.
void PostgresDatabase::ReadAny(const std::function<void(SqlConnection&)>& work, bool alone) {
    if (_replica) {
        try {
            ReadOn(*_replica, work, alone);
            return;
        } catch (const StoreError& error) {
            // The replica is down: the primary answers until it is back.
            if (error.kind() != StoreError::Kind::Unavailable) throw;
        }
    }
    ReadOn(_primary, work, alone);
}

void PostgresDatabase::Read(const std::function<void(SqlConnection&)>& work) { ReadAny(work, false); }

// A statement outside a transaction block runs on one snapshot of its own.
SqlRows PostgresDatabase::Query(const std::string& sql, const std::vector<SqlValue>& values) {
    SqlRows rows;
    // Running alone saves the round trips for BEGIN and COMMIT. The rows are assigned whole, so a
    // rerun replaces them.
    ReadAny([&](SqlConnection& c) { rows = c.Exec(sql, values); }, true);
    return rows;
}

// Goes the way of any read, so one answering server, replica or primary, is enough.
bool PostgresDatabase::Healthy() {
    try {
        Read([](SqlConnection& c) { c.Exec("SELECT 1", {}); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PostgresDatabase::Writable() {
    try {
        std::unique_ptr<PostgresConnection> connection = _primary.Take();
        // A real round trip to the primary, since the state kept by libpq may be out of date. If
        // it fails, the connection is destroyed instead of going back to the pool.
        connection->Exec("SELECT 1", {});
        _primary.Give(std::move(connection));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Vornik::Board
