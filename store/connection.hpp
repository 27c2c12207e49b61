// One connection to a database, used by one thread at a time: statements with numbered
// parameters ($1, $2...) that both SQLite and PostgreSQL read, rows of text cells back.
// Failures are thrown as store::failure inside the store's worker threads and become result
// errors before they reach a caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "store/result.hpp"

namespace store {

class failure : public std::runtime_error {
 public:
  explicit failure(store::error e) : std::runtime_error(e.message), error_(std::move(e)) {}
  const store::error& error() const { return error_; }

 private:
  store::error error_;
};

[[noreturn]] void fail(error_kind kind, std::string message);

using parameter = std::variant<std::int64_t, std::string_view>;

class row {
 public:
  explicit row(std::vector<std::optional<std::string>> cells) : cells_(std::move(cells)) {}
  std::int64_t integer(std::size_t column) const;
  const std::string& text(std::size_t column) const;

 private:
  std::vector<std::optional<std::string>> cells_;
};

using rows = std::vector<row>;

enum class transaction_kind { read, write };

// What differs in the schema's text between the databases.
struct dialect {
  std::string_view id_column;       // an integer key the database numbers itself
  std::string_view migration_lock;  // run first in the migration's transaction; may be empty
  std::string_view table_count;     // the number of tables named $1: 0 or 1
};

class connection {
 public:
  virtual ~connection() = default;
  rows run(std::string_view sql, std::initializer_list<parameter> parameters = {}) {
    return execute(sql, parameters);
  }
  virtual void begin(transaction_kind kind) = 0;
  virtual const store::dialect& dialect() const = 0;
  // Whether the connection failed in a way that makes it useless: the pool drops it.
  virtual bool broken() const = 0;
  // Whether a read of one statement may run without a transaction around it (it sees one
  // state of the database either way); where beginning a transaction also opens again a
  // connection the server closed, it may not.
  virtual bool reads_one_statement_alone() const = 0;
  void commit() { run("COMMIT"); }
  void rollback() noexcept;

 protected:
  virtual rows execute(std::string_view sql, std::initializer_list<parameter> parameters) = 0;
};

// Runs work in a transaction: committed when it returns, rolled back when it throws.
template <class F>
auto in_transaction(connection& c, transaction_kind kind, F&& work) -> decltype(work()) {
  c.begin(kind);
  try {
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      c.commit();
    } else {
      auto value = work();
      c.commit();
      return value;
    }
  } catch (...) {
    c.rollback();
    throw;
  }
}

// Runs work, a read of one statement, in a read transaction where the connection needs one.
template <class F>
auto in_one_statement_read(connection& c, F&& work) -> decltype(work()) {
  if (c.reads_one_statement_alone()) return work();
  return in_transaction(c, transaction_kind::read, std::forward<F>(work));
}

}  // namespace store
