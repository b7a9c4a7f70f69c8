/*
 * Reads the text cells of a statement's answer as typed values, and gives backends a default Query
 * built on their Read.
 */
#include "board/SqlDatabase.h"

#include <charconv>
#include <stdexcept>

namespace Vornik::Board {

SqlConnection::~SqlConnection() = default;
SqlDatabase::~SqlDatabase() = default;

bool SqlRows::IsNull(std::size_t row, std::size_t column) const { return !_cells.at(row).at(column).has_value(); }

// NULL reads as 0, so callers that must tell them apart ask IsNull first. A row or column out of
// range throws.
std::int64_t SqlRows::Int(std::size_t row, std::size_t column) const {
    const auto& cell = _cells.at(row).at(column);
    if (!cell) return 0;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(cell->data(), cell->data() + cell->size(), value);
    // from_chars stops quietly at the first non-digit, so "12x" is caught only by comparing the
    // end.
    if (error != std::errc() || end != cell->data() + cell->size())
        throw std::runtime_error("database returned '" + *cell + "' where a whole number belongs");
    return value;
}

const std::string& SqlRows::Text(std::size_t row, std::size_t column) const {
    // Static because a reference to it is returned for NULL cells.
    static const std::string empty;
    const auto& cell = _cells.at(row).at(column);
    return cell ? *cell : empty;
}

SqlRows SqlDatabase::Query(const std::string& sql, const std::vector<SqlValue>& values) {
    SqlRows rows;
    Read([&](SqlConnection& c) { rows = c.Exec(sql, values); });
    return rows;
}

}  // namespace Vornik::Board
