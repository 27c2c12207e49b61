#include "store/schema.hpp"

#include <string>

namespace store {

namespace {

// Times are milliseconds since 1970 (UTC); bytes the size of a graph's XML. An account counts
// its writes: the count at a write orders what it wrote, as times of one millisecond cannot.
constexpr std::string_view version_1[] = {
    R"(CREATE TABLE accounts (
         id {id},
         issuer TEXT NOT NULL,
         subject TEXT NOT NULL,
         email TEXT NOT NULL,
         created_at BIGINT NOT NULL,
         writes BIGINT NOT NULL,
         UNIQUE (issuer, subject)))",
    R"(CREATE TABLE workspace_items (
         account_id BIGINT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
         kind TEXT NOT NULL CHECK (kind IN ('computing', 'data', 'datacenter', 'storage')),
         record_id TEXT NOT NULL,
         added_at BIGINT NOT NULL,
         position BIGINT NOT NULL,
         PRIMARY KEY (account_id, kind, record_id)))",
    R"(CREATE TABLE workflows (
         id {id},
         account_id BIGINT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
         name TEXT NOT NULL,
         created_at BIGINT NOT NULL,
         saved_at BIGINT NOT NULL,
         boxes BIGINT NOT NULL,
         current_version BIGINT NOT NULL,
         saved_order BIGINT NOT NULL))",
    "CREATE INDEX workflows_by_account ON workflows (account_id)",
    R"(CREATE TABLE workflow_versions (
         workflow_id BIGINT NOT NULL REFERENCES workflows (id) ON DELETE CASCADE,
         number BIGINT NOT NULL,
         account_id BIGINT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
         saved_at BIGINT NOT NULL,
         boxes BIGINT NOT NULL,
         bytes BIGINT NOT NULL,
         graph TEXT NOT NULL,
         PRIMARY KEY (workflow_id, number)))",
    "CREATE INDEX workflow_versions_by_account ON workflow_versions (account_id)",
};

// The language an account chose for its pages, which its sign-ins bring back.
constexpr std::string_view version_2[] = {
    "ALTER TABLE accounts ADD COLUMN language TEXT NOT NULL DEFAULT ''",
};

// Every save checks the account's limits: the account keeps the count and the bytes of its
// versions as they change, so that no save reads every version it keeps.
constexpr std::string_view version_3[] = {
    "ALTER TABLE accounts ADD COLUMN version_count BIGINT NOT NULL DEFAULT 0",
    "ALTER TABLE accounts ADD COLUMN version_bytes BIGINT NOT NULL DEFAULT 0",
    R"(UPDATE accounts SET
         version_count = (SELECT count(*) FROM workflow_versions v WHERE v.account_id = accounts.id),
         version_bytes = (SELECT coalesce(sum(bytes), 0) FROM workflow_versions v
                          WHERE v.account_id = accounts.id))",
};

constexpr migration all_migrations[] = {{1, version_1}, {2, version_2}, {3, version_3}};

std::string with_dialect(std::string_view statement, const dialect& d) {
  std::string text(statement);
  for (auto at = text.find("{id}"); at != std::string::npos; at = text.find("{id}", at))
    text.replace(at, 4, d.id_column);
  return text;
}

std::int64_t version_in_transaction(connection& c) {
  if (c.run(c.dialect().table_count, {std::string_view("schema_version")}).front().integer(0) == 0)
    return 0;
  rows found = c.run("SELECT version FROM schema_version");
  return found.empty() ? 0 : found.front().integer(0);
}

void record_version(connection& c, std::int64_t version) {
  if (c.run(c.dialect().table_count, {std::string_view("schema_version")}).front().integer(0) == 0)
    c.run("CREATE TABLE schema_version (version BIGINT NOT NULL)");
  if (c.run("SELECT count(*) FROM schema_version").front().integer(0) == 0)
    c.run("INSERT INTO schema_version (version) VALUES ($1)", {version});
  else
    c.run("UPDATE schema_version SET version = $1", {version});
}

void refuse_newer(std::int64_t found, std::int64_t known) {
  if (found > known)
    fail(error_kind::incompatible, "database schema version " + std::to_string(found) +
                                       " is newer than this program's " + std::to_string(known) +
                                       ": upgrade zuscout or restore a backup");
}

}  // namespace

std::span<const migration> migrations() { return all_migrations; }

std::int64_t schema_version(connection& c) {
  return in_transaction(c, transaction_kind::read, [&] { return version_in_transaction(c); });
}

void migrate(connection& c, std::span<const migration> steps) {
  const std::int64_t latest = steps.empty() ? 0 : steps.back().version;
  // A database that is up to date is only read: a read-only one still opens.
  std::int64_t found = schema_version(c);
  refuse_newer(found, latest);
  if (found == latest) return;
  for (const migration& step : steps) {
    in_transaction(c, transaction_kind::write, [&] {
      if (!c.dialect().migration_lock.empty()) c.run(c.dialect().migration_lock);
      // Another instance may have migrated while this one waited for the lock.
      std::int64_t now = version_in_transaction(c);
      refuse_newer(now, latest);
      if (now >= step.version) return;
      for (std::string_view statement : step.statements)
        c.run(with_dialect(statement, c.dialect()));
      record_version(c, step.version);
    });
  }
}

}  // namespace store
