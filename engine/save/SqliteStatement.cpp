/*
 * Wraps one SQLite statement from preparation to release, turning each failing result code into an
 * exception. Parameters are bound before the first Step, since nothing here resets the statement
 * for another run. Check and Step both lead to Fail, which builds its message from the
 * connection's latest error.
 */
#include "engine/save/SqliteStatement.h"

#include <sqlite3.h>

#include <stdexcept>

#include "engine/save/SqliteFile.h"

namespace Engine {

// The context is kept as a view, so its characters must outlive the statement.
SqliteStatement::SqliteStatement(sqlite3* db, const char* sql, std::string_view context) : _db(db), _context(context) {
    if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
        // A throwing constructor never reaches the destructor, so the handle is released here;
        // finalising null does nothing.
        sqlite3_finalize(_stmt);
        _stmt = nullptr;
        Fail();
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(_stmt); }

void SqliteStatement::BindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go before Step.
    Check(sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}
void SqliteStatement::BindInt(int index, long long value) { Check(sqlite3_bind_int64(_stmt, index, value)); }
void SqliteStatement::BindDouble(int index, double value) { Check(sqlite3_bind_double(_stmt, index, value)); }

bool SqliteStatement::Step() {
    int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail();
}

std::string SqliteStatement::Text(int column) const {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    // The byte count keeps embedded zeros; NULL reads as an empty string.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column))) : std::string();
}
long long SqliteStatement::Int(int column) const { return sqlite3_column_int64(_stmt, column); }
double SqliteStatement::Double(int column) const { return sqlite3_column_double(_stmt, column); }
int SqliteStatement::Type(int column) const { return sqlite3_column_type(_stmt, column); }
int SqliteStatement::Columns() const { return sqlite3_column_count(_stmt); }
void SqliteStatement::BindValue(int index, const SqliteStatement& row, int column) {
    Check(sqlite3_bind_value(_stmt, index, sqlite3_column_value(row._stmt, column)));
}

void SqliteStatement::Check(int rc) {
    if (rc != SQLITE_OK) Fail();
}

void SqliteStatement::Fail() const {
    throw std::runtime_error(std::string(_context) + ": " + SqliteFile::LastError(_db));
}

}  // namespace Engine
