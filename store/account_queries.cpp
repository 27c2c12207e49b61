/*
 * Keeps one row per account, found by its issuer and subject, and runs the statements that create,
 * change, count, export and delete it. Sign-in, the language choice and the creating lock are
 * upserts, so whichever comes first makes the row and the others update it. The two lock functions
 * also raise the row's writes counter, and it is that update which holds the row until the
 * caller's transaction ends. The id they return is what the child tables refer to as account_id.
 */
#include "store/account_queries.hpp"

#include <algorithm>

#include "store/millis.hpp"
#include "store/text_check.hpp"
#include "store/workflow_queries.hpp"
#include "store/workspace_queries.hpp"

namespace store::queries {

void check_key(const account_key& key) {
  if (key.issuer.empty() || key.subject.empty())
    fail(error_kind::invalid, "an account needs an issuer and a subject");
  check_storable(key.issuer, "an account's issuer");
  check_storable(key.subject, "an account's subject");
}

// On a conflict only the email is replaced, so the returned created_at and language are those
// already stored, not this call's. DO UPDATE makes RETURNING give a row in both cases, which
// front() relies on.
account sign_in(connection& c, const account_key& key, std::string_view email) {
  check_key(key);
  check_storable(email, "an e-mail address");
  const std::int64_t now = now_millis();
  rows found = c.run(
      "INSERT INTO accounts (issuer, subject, email, created_at, writes) "
      "VALUES ($1, $2, $3, $4, 0) ON CONFLICT (issuer, subject) "
      "DO UPDATE SET email = excluded.email RETURNING id, created_at, language",
      {key.issuer, key.subject, email, now});
  return {found.front().integer(0), key, std::string(email), from_millis(found.front().integer(1)),
          found.front().text(2)};
}

void set_language(connection& c, const account_key& key, std::string_view language) {
  check_key(key);
  // Letters, digits and hyphens, as RFC 5646 writes tags, within the 35 characters its
  // common ones keep to.
  const bool tag =
      language.size() <= 35 && std::all_of(language.begin(), language.end(), [](char ch) {
        // Plain ASCII ranges keep the test independent of the locale: "pt-BR" passes, "pt_BR"
        // fails on the underscore. An empty string passes too, since all_of holds for no
        // characters, and that is how a choice is cleared.
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == '-';
      });
  if (!tag) fail(error_kind::invalid, "a language tag is letters, digits and hyphens, 35 at most");
  c.run(
      "INSERT INTO accounts (issuer, subject, email, created_at, writes, language) "
      "VALUES ($1, $2, '', $3, 0, $4) ON CONFLICT (issuer, subject) "
      "DO UPDATE SET language = excluded.language",
      {key.issuer, key.subject, now_millis(), language});
}

std::optional<account_lock> lock_account(connection& c, const account_key& key) {
  check_key(key);
  // A plain SELECT would not take the row for writing; the update does, and numbers the write in
  // the same statement.
  rows found = c.run(
      "UPDATE accounts SET writes = writes + 1 WHERE issuer = $1 AND subject = $2 "
      "RETURNING id, writes",
      {key.issuer, key.subject});
  if (found.empty()) return std::nullopt;
  return account_lock{found.front().integer(0), found.front().integer(1)};
}

account_lock lock_or_create_account(connection& c, const account_key& key) {
  check_key(key);
  // The insert counts as the first write, so a new account returns 1 and the next lock returns 2.
  // In the update, accounts.writes means the stored row's value.
  row found = c.run(
                   "INSERT INTO accounts (issuer, subject, email, created_at, writes) "
                   "VALUES ($1, $2, '', $3, 1) ON CONFLICT (issuer, subject) "
                   "DO UPDATE SET writes = accounts.writes + 1 RETURNING id, writes",
                   {key.issuer, key.subject, now_millis()})
                  .front();
  return {found.integer(0), found.integer(1)};
}

std::optional<std::int64_t> find_account(connection& c, const account_key& key) {
  check_key(key);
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
  // Locking first makes another write that locks this account wait until the deletion commits or
  // rolls back.
  auto account = lock_account(c, key);
  if (!account) return false;
  // Children first: the deletes do not depend on the foreign keys' cascade being on.
  for (const char* table : {"workflow_versions", "workflows", "workspace_items"})
    c.run("DELETE FROM " + std::string(table) + " WHERE account_id = $1", {account->id});
  c.run("DELETE FROM accounts WHERE id = $1", {account->id});
  return true;
}

std::optional<account_export> export_account(connection& c, const account_key& key) {
  rows found = c.run(
      "SELECT id, email, created_at, language FROM accounts "
      "WHERE issuer = $1 AND subject = $2",
      {key.issuer, key.subject});
  if (found.empty()) return std::nullopt;
  account_export all;
  all.who = {found.front().integer(0), key, found.front().text(1),
             from_millis(found.front().integer(2)), found.front().text(3)};
  all.items = list_workspace(c, key);
  all.workflows = export_workflows(c, all.who.id);
  return all;
}

}  // namespace store::queries
