#pragma once
// The little a store needs from a SQL database: statements with bound values
// (never spliced into the text), transactions for writes, and consistent
// reads. SqlStore holds the queries; the SQLite and PostgreSQL backends only
// run them. Statements number their values $1, $2, ...
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Vornik::Board {

struct SqlBlob {
    std::string bytes;
};
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string, SqlBlob>;

// A statement's answer, every cell as bytes: integers in decimal, blobs raw.
class SqlRows {
public:
    std::size_t size() const { return _cells.size(); }
    bool empty() const { return _cells.empty(); }
    bool IsNull(std::size_t row, std::size_t column) const;
    std::int64_t Int(std::size_t row, std::size_t column) const;
    const std::string& Text(std::size_t row, std::size_t column) const;
    // Rows inserted, updated or deleted by the statement.
    std::int64_t affected() const { return _affected; }

    void SetAffected(std::int64_t affected) { _affected = affected; }
    void AddRow(std::vector<std::optional<std::string>> row) { _cells.push_back(std::move(row)); }

private:
    std::vector<std::vector<std::optional<std::string>>> _cells;
    std::int64_t _affected = 0;
};

class SqlConnection {
public:
    virtual ~SqlConnection();
    virtual SqlRows Exec(const std::string& sql, const std::vector<SqlValue>& values = {}) = 0;
};

class SqlDatabase {
public:
    enum class Dialect { Sqlite, Postgres };
    virtual ~SqlDatabase();
    virtual Dialect dialect() const = 0;
    // Runs `work` in one transaction that is committed (and durable) when
    // this returns; an exception rolls it back and is passed on.
    virtual void Write(const std::function<void(SqlConnection&)>& work) = 0;
    // Runs `work` on one consistent snapshot.
    virtual void Read(const std::function<void(SqlConnection&)>& work) = 0;
    // One statement on its own, which sees one consistent state by itself:
    // no transaction around it, so no round trips for one.
    virtual SqlRows Query(const std::string& sql, const std::vector<SqlValue>& values);
    // Whether reads, and writes, reach the data now.
    virtual bool Healthy() = 0;
    virtual bool Writable() { return Healthy(); }
    virtual void Flush() = 0;
};

}  // namespace Vornik::Board
