/*
 * Reads answered cells as text or numbers and turns a bad one into a thrown failure; undoes a
 * transaction without throwing.
 */
#include "store/connection.hpp"

#include <charconv>

namespace store {

void fail(error_kind kind, std::string message) { throw failure({kind, std::move(message)}); }

std::int64_t row::integer(std::size_t column) const {
  const std::string& cell = text(column);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  // from_chars stops at the first character that doesn't fit, so "12a" gives 12 with end short of
  // the cell's end: it's refused, not cut.
  if (ec != std::errc() || end != cell.data() + cell.size())
    fail(error_kind::unavailable, "the database answered '" + cell + "' for a number");
  return value;
}

const std::string& row::text(std::size_t column) const {
  // A NULL cell fails like a missing column, so it never reads as empty text or 0.
  if (column >= cells_.size() || !cells_[column])
    fail(error_kind::unavailable,
         "the database answered no value in column " + std::to_string(column));
  return *cells_[column];
}

void connection::rollback() noexcept {
  try {
    if (!broken()) run("ROLLBACK");
  } catch (const failure&) {
    // The transaction is gone with the failure that made us roll back.
  }
}

}  // namespace store
