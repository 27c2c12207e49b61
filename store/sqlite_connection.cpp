#include "store/sqlite_connection.hpp"

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace store {

namespace {

constexpr store::dialect sqlite_dialect{
    "INTEGER PRIMARY KEY", "",
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = $1"};

// How long a statement waits for another process's write lock before it gives up.
constexpr int busy_timeout_ms = 5000;

// SQLite says SQLITE_FULL for a write cut short or a disk without space; a write refused
// outright (over a quota, past the file size limit) is SQLITE_IOERR_WRITE, whose errno it
// does not keep. Either way the transaction is rolled back and the file takes no changes.
error_kind kind_of(int code) {
  if (code == SQLITE_IOERR_WRITE) return error_kind::full;
  switch (code & 0xff) {
    case SQLITE_READONLY:
      return error_kind::read_only;
    case SQLITE_FULL:
      return error_kind::full;
    case SQLITE_CONSTRAINT:
      return error_kind::conflict;
    default:
      return error_kind::unavailable;
  }
}

class sqlite_connection final : public connection {
 public:
  explicit sqlite_connection(const std::filesystem::path& file) : file_(file.string()) {
    int code =
        sqlite3_open_v2(file_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
      std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
      sqlite3_close(db_);
      fail(kind_of(code), "cannot open the SQLite database " + file_ + ": " + why);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busy_timeout_ms);
    try {
      // WAL lets readers read while a write goes on; FULL makes every commit durable, not just
      // whole; foreign keys keep versions from outliving their workflow.
      if (run("PRAGMA journal_mode").front().text(0) != "wal") run("PRAGMA journal_mode=WAL");
      run("PRAGMA synchronous=FULL");
      run("PRAGMA foreign_keys=ON");
    } catch (...) {
      close();
      throw;
    }
  }

  ~sqlite_connection() override { close(); }

  rows execute(std::string_view sql, std::initializer_list<parameter> parameters) override {
    sqlite3_stmt* statement = prepared(sql);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    int index = 1;
    for (const parameter& p : parameters) {
      char name[16];
      std::snprintf(name, sizeof name, "$%d", index++);
      int at = sqlite3_bind_parameter_index(statement, name);
      if (at == 0) continue;
      if (auto* number = std::get_if<std::int64_t>(&p))
        sqlite3_bind_int64(statement, at, *number);
      else {
        auto text = std::get<std::string_view>(p);
        sqlite3_bind_text64(statement, at, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      }
    }
    rows answer;
    for (;;) {
      int code = sqlite3_step(statement);
      if (code == SQLITE_DONE) break;
      if (code != SQLITE_ROW) {
        std::string why = sqlite3_errmsg(db_);
        const error_kind kind = kind_of(code);
        sqlite3_reset(statement);
        fail(kind, "SQLite database " + file_ + ": " + why);
      }
      int columns = sqlite3_column_count(statement);
      std::vector<std::optional<std::string>> cells;
      cells.reserve(columns);
      for (int c = 0; c < columns; ++c) cells.push_back(cell(statement, c));
      answer.emplace_back(std::move(cells));
    }
    sqlite3_reset(statement);
    return answer;
  }

  void begin(transaction_kind kind) override {
    // A writer takes the write lock at once, so that it never has to upgrade a read lock
    // (which another writer could make impossible).
    run(kind == transaction_kind::write ? "BEGIN IMMEDIATE" : "BEGIN");
  }

  const store::dialect& dialect() const override { return sqlite_dialect; }

  bool broken() const override { return false; }

  // A statement outside a transaction is a read transaction of its own.
  bool reads_one_statement_alone() const override { return true; }

 private:
  // A number is written here: SQLite's own text of it would be converted and kept in the
  // statement's value, for nothing.
  static std::optional<std::string> cell(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
      case SQLITE_NULL:
        return std::nullopt;
      case SQLITE_INTEGER: {
        char digits[24];
        const auto end =
            std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(statement, column))
                .ptr;
        return std::string(digits, end);
      }
      default:
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(text, sqlite3_column_bytes(statement, column));
    }
  }

  sqlite3_stmt* prepared(std::string_view sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    int code =
        sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK)
      fail(kind_of(code), "SQLite database " + file_ + ": " + sqlite3_errmsg(db_));
    statements_.emplace(std::string(sql), statement);
    return statement;
  }

  void close() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
  }

  std::string file_;
  sqlite3* db_ = nullptr;
  // Looked up by the statement's text as it comes, without a copy of it.
  struct text_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, sqlite3_stmt*, text_hash, std::equal_to<>> statements_;
};

}  // namespace

std::unique_ptr<connection> open_sqlite(const std::filesystem::path& file) {
  return std::make_unique<sqlite_connection>(file);
}

}  // namespace store
