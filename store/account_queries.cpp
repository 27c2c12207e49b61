#include "store/account_queries.hpp"

#include "store/millis.hpp"
#include "store/workflow_queries.hpp"
#include "store/workspace_queries.hpp"

namespace store::queries {

namespace {

void check_key(const account_key& key) {
  if (key.issuer.empty() || key.subject.empty())
    fail(error_kind::invalid, "an account needs an issuer and a subject");
}

}  // namespace

account sign_in(connection& c, const account_key& key, std::string_view email) {
  check_key(key);
  const std::int64_t now = now_millis();
  rows found = c.run(
      "INSERT INTO accounts (issuer, subject, email, created_at, written_at) "
      "VALUES ($1, $2, $3, $4, $4) ON CONFLICT (issuer, subject) "
      "DO UPDATE SET email = excluded.email RETURNING id, created_at",
      {key.issuer, key.subject, email, now});
  return {found.front().integer(0), key, std::string(email), from_millis(found.front().integer(1))};
}

std::optional<std::int64_t> lock_account(connection& c, const account_key& key) {
  rows found =
      c.run("UPDATE accounts SET written_at = $3 WHERE issuer = $1 AND subject = $2 RETURNING id",
            {key.issuer, key.subject, now_millis()});
  if (found.empty()) return std::nullopt;
  return found.front().integer(0);
}

std::int64_t lock_or_create_account(connection& c, const account_key& key) {
  check_key(key);
  return c
      .run(
          "INSERT INTO accounts (issuer, subject, email, created_at, written_at) "
          "VALUES ($1, $2, '', $3, $3) ON CONFLICT (issuer, subject) "
          "DO UPDATE SET written_at = excluded.written_at RETURNING id",
          {key.issuer, key.subject, now_millis()})
      .front()
      .integer(0);
}

std::optional<std::int64_t> find_account(connection& c, const account_key& key) {
  rows found = c.run("SELECT id FROM accounts WHERE issuer = $1 AND subject = $2",
                     {key.issuer, key.subject});
  if (found.empty()) return std::nullopt;
  return found.front().integer(0);
}

account_counts counts(connection& c, const account_key& key) {
  auto id = find_account(c, key);
  if (!id) return {};
  rows found = c.run(
      "SELECT (SELECT count(*) FROM workspace_items WHERE account_id = $1), "
      "(SELECT count(*) FROM workflows WHERE account_id = $1)",
      {*id});
  return {found.front().integer(0), found.front().integer(1)};
}

bool delete_account(connection& c, const account_key& key) {
  auto id = lock_account(c, key);
  if (!id) return false;
  // Children first: the deletes do not depend on the foreign keys' cascade being on.
  c.run("DELETE FROM workflow_versions WHERE account_id = $1", {*id});
  c.run("DELETE FROM workflows WHERE account_id = $1", {*id});
  c.run("DELETE FROM workspace_items WHERE account_id = $1", {*id});
  c.run("DELETE FROM accounts WHERE id = $1", {*id});
  return true;
}

std::optional<account_export> export_account(connection& c, const account_key& key) {
  rows found =
      c.run("SELECT id, email, created_at FROM accounts WHERE issuer = $1 AND subject = $2",
            {key.issuer, key.subject});
  if (found.empty()) return std::nullopt;
  account_export all;
  all.who = {found.front().integer(0), key, found.front().text(1),
             from_millis(found.front().integer(2))};
  all.items = list_workspace(c, all.who.id);
  all.workflows = export_workflows(c, all.who.id);
  return all;
}

}  // namespace store::queries
