#pragma once
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

// A prepared statement that finalises itself. Values only ever enter as
// bound parameters. Failures throw std::runtime_error starting with
// `context` ("save data: ...").
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql, std::string_view context);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void BindText(int index, std::string_view text);
    void BindInt(int index, long long value);
    void BindDouble(int index, double value);

    // True while there is a row.
    bool Step();
    std::string Text(int column) const;
    long long Int(int column) const;
    double Double(int column) const;
    // The column's storage class in this row (SQLITE_INTEGER, SQLITE_FLOAT, ...).
    int Type(int column) const;
    int Columns() const;
    // Binds column `column` of the current row of `row`, whatever its type.
    void BindValue(int index, const SqliteStatement& row, int column);

private:
    void Check(int rc);
    [[noreturn]] void Fail() const;

    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
    std::string_view _context;
};

}  // namespace Engine
