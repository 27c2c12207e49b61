/*
 * Keeps one account's workspace items. The three writes obtain the account first and then run a
 * single statement on its id, while listing finds the account by issuer and subject within its
 * statement. Only adding creates a missing account; clearing and listing treat one as empty, and
 * removing reports the item as not found.
 */
#include "store/workspace_queries.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "store/account_queries.hpp"
#include "store/millis.hpp"
#include "store/text_check.hpp"

namespace store::queries {

namespace {

// Catalog identifiers are short; anything longer is not one.
constexpr std::size_t longest_record_id = 512;

// The limit counts bytes, not characters: 512 pass, 513 fail, and so does an empty id.
void check_record_id(std::string_view record_id) {
  if (record_id.empty() || record_id.size() > longest_record_id)
    fail(error_kind::invalid, "a workspace item needs a record id of 1 to " +
                                  std::to_string(longest_record_id) + " bytes");
  check_storable(record_id, "a record id");
}

}  // namespace

workspace_add add_item(connection& c, const account_key& key, item_kind kind,
                       std::string_view record_id) {
  check_record_id(record_id);
  account_lock account = lock_or_create_account(c, key);
  // A duplicate returns no row, so an empty result means the item was there already, and its
  // stored time and position stay as they were. The position is account.write, which
  // list_workspace sorts by.
  rows added = c.run(
      "INSERT INTO workspace_items (account_id, kind, record_id, added_at, position) "
      "VALUES ($1, $2, $3, $4, $5) ON CONFLICT DO NOTHING RETURNING 1",
      {account.id, kind_word(kind), record_id, now_millis(), account.write});
  return added.empty() ? workspace_add::already_there : workspace_add::added;
}

void remove_item(connection& c, const account_key& key, item_kind kind,
                 std::string_view record_id) {
  auto account = lock_account(c, key);
  // A missing account and a missing item both fall through to the same failure.
  if (account && !c.run("DELETE FROM workspace_items WHERE account_id = $1 AND kind = $2 AND "
                        "record_id = $3 RETURNING 1",
                        {account->id, kind_word(kind), record_id})
                      .empty())
    return;
  fail(error_kind::not_found, "no " + std::string(kind_word(kind)) + " item " +
                                  std::string(record_id) + " in the workspace");
}

std::int64_t clear_workspace(connection& c, const account_key& key) {
  auto account = lock_account(c, key);
  if (!account) return 0;
  // RETURNING gives one row per deleted item, so the row count is the answer.
  return static_cast<std::int64_t>(
      c.run("DELETE FROM workspace_items WHERE account_id = $1 RETURNING 1", {account->id}).size());
}

workspace list_workspace(connection& c, const account_key& key) {
  check_key(key);
  // Ordered here, not by the statement: by the key's index the rows come without a sort.
  rows found = c.run(
      "SELECT w.kind, w.record_id, w.added_at, w.position FROM accounts a "
      "JOIN workspace_items w ON w.account_id = a.id WHERE a.issuer = $1 AND a.subject = $2",
      {key.issuer, key.subject});
  // These pointers lead into found, which must outlive them unchanged.
  std::vector<std::pair<std::int64_t, const row*>> by_position;
  by_position.reserve(found.size());
  for (const row& r : found) by_position.emplace_back(r.integer(3), &r);
  std::sort(by_position.begin(), by_position.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  workspace groups;
  // Groups follow all_item_kinds, items their position: rows at 7, 3 and 5, with 5 of another
  // kind, give one group of 3, 7 and one of 5.
  for (item_kind kind : all_item_kinds) {
    workspace_group group{kind, {}};
    for (const auto& [position, r] : by_position)
      if (r->text(0) == kind_word(kind))
        group.items.push_back({kind, r->text(1), from_millis(r->integer(2))});
    if (!group.items.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace store::queries
