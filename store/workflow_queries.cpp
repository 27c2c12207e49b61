/*
 * Runs the SQL for workflows and their versions and keeps each account's running totals of
 * versions and bytes in step with the rows. A write first locks the account, then changes rows,
 * then passes the difference to changed_totals, mostly through check_limits. The limits are thus
 * checked after the rows have changed, and a throw leaves it to the caller's transaction to undo
 * them. Reads look the account up without the lock. A workflow is matched by account as well as by
 * id, so one of another account looks like one that does not exist.
 */
#include "store/workflow_queries.hpp"

#include "store/account_queries.hpp"
#include "store/millis.hpp"
#include "store/text_check.hpp"

namespace store::queries {

namespace {

// Counted in bytes, not letters: 100 two-byte letters just fit, 101 do not.
constexpr std::size_t longest_name = 200;

// summary_of reads these by position, so a change of order or number here must be made there too.
// The same list serves SELECT and RETURNING.
constexpr std::string_view summary_columns =
    "id, name, created_at, saved_at, boxes, current_version";

void check_name(std::string_view name) {
  if (name.empty() || name.size() > longest_name)
    fail(error_kind::invalid,
         "a workflow needs a name of 1 to " + std::to_string(longest_name) + " bytes");
  check_storable(name, "a workflow's name");
}

// Zero boxes are allowed, but empty graph text is not.
void check_graph(graph_text graph) {
  if (graph.xml.empty()) fail(error_kind::invalid, "a workflow version needs a graph");
  if (graph.boxes < 0) fail(error_kind::invalid, "a graph cannot have fewer than 0 boxes");
  check_storable(graph.xml, "a graph");
}

workflow_summary summary_of(const row& r) {
  return {r.integer(0), r.text(1),   from_millis(r.integer(2)), from_millis(r.integer(3)),
          r.integer(4), r.integer(5)};
}

// first is the column where the four version fields begin: 0 in most queries, 1 in the export,
// whose column 0 is the workflow's id.
version_info info_of(const row& r, std::size_t first) {
  return {r.integer(first), from_millis(r.integer(first + 1)), r.integer(first + 2),
          r.integer(first + 3)};
}

[[noreturn]] void no_workflow(std::int64_t id) {
  fail(error_kind::not_found, "no workflow " + std::to_string(id) + " in this account");
}

// An account the store does not know is reported as a missing workflow rather than created. The
// workflow id serves the message alone and is not looked up here.
account_lock locked_account(connection& c, const account_key& key, std::int64_t workflow) {
  auto account = lock_account(c, key);
  if (!account) no_workflow(workflow);
  return *account;
}

// The 0 fills the place where a conflict carries the current version; which tells callers the
// limit without reading the message.
[[noreturn]] void over(which_limit which, const std::string& what, std::int64_t most) {
  throw failure({error_kind::limit, "an account keeps at most " + std::to_string(most) + " " + what,
                 0, which});
}

// What versions a write added to the account or removed from it.
struct version_change {
  // Negative for what was removed. Bytes are those of the graph text alone.
  std::int64_t versions = 0;
  std::int64_t bytes = 0;
};

// The versions of a DELETE ... RETURNING bytes, as removed.
version_change removed(const rows& deleted) {
  // Two deleted rows of 300 and 500 bytes give versions -2 and bytes -800; no rows give zeros.
  version_change change;
  for (const row& r : deleted) {
    change.versions -= 1;
    change.bytes -= r.integer(0);
  }
  return change;
}

// Adds the change to the account's totals: its workflows, versions and bytes after it.
row changed_totals(connection& c, std::int64_t account, version_change change) {
  // Workflows are counted from the table, not kept as a total, so an insert must come before this
  // call to be included. front() relies on the account's row existing, which callers ensure by
  // locking it first.
  return c
      .run(
          "UPDATE accounts SET version_count = version_count + $2, "
          "version_bytes = version_bytes + $3 WHERE id = $1 RETURNING "
          "(SELECT count(*) FROM workflows WHERE account_id = $1), version_count, version_bytes",
          {account, change.versions, change.bytes})
      .front();
}

// Adds the change to the account's totals; throws when the account then keeps more than its
// limits allow.
void check_limits(connection& c, const limits& l, std::int64_t account, version_change change) {
  // The totals are updated first and compared afterwards. Reaching a limit is allowed: with
  // max_workflows 10 the tenth workflow passes and the eleventh throws.
  row totals = changed_totals(c, account, change);
  if (totals.integer(0) > l.max_workflows)
    over(which_limit::workflows, "workflows", l.max_workflows);
  if (totals.integer(1) > l.max_versions)
    over(which_limit::versions, "workflow versions", l.max_versions);
  if (totals.integer(2) > l.max_bytes) over(which_limit::bytes, "bytes of workflows", l.max_bytes);
}

// The size is stored beside the graph so that a later delete subtracts exactly what was added
// here, without reading the graph again.
void insert_version(connection& c, std::int64_t account, std::int64_t workflow, std::int64_t number,
                    std::int64_t now, graph_text graph) {
  c.run(
      "INSERT INTO workflow_versions (workflow_id, number, account_id, saved_at, boxes, bytes, "
      "graph) VALUES ($1, $2, $3, $4, $5, $6, $7)",
      {workflow, number, account, now, graph.boxes, static_cast<std::int64_t>(graph.xml.size()),
       graph.xml});
}

workflow_summary insert_workflow(connection& c, const limits& l, account_lock account,
                                 std::string_view name, graph_text graph) {
  // Both checks come before any insert of the workflow, so bad input is refused without touching
  // its tables.
  check_name(name);
  check_graph(graph);
  // One reading of the clock serves created_at, saved_at and the first version, so the three
  // agree.
  const std::int64_t now = now_millis();
  workflow_summary made =
      summary_of(c.run("INSERT INTO workflows (account_id, name, created_at, saved_at, boxes, "
                       "current_version, saved_order) VALUES ($1, $2, $3, $3, $4, 1, $5) "
                       "RETURNING " +
                           std::string(summary_columns),
                       {account.id, name, now, graph.boxes, account.write})
                     .front());
  // Number 1 must match the current_version of 1 inserted above, or opening the current version
  // would find nothing.
  insert_version(c, account.id, made.id, 1, now, graph);
  // Must follow both inserts: the count of workflows then includes the new one.
  check_limits(c, l, account.id, {1, static_cast<std::int64_t>(graph.xml.size())});
  return made;
}

// Makes graph the newest version of the workflow: when base_version is given, only if it is
// the current one.
workflow_summary append_version(connection& c, const limits& l, account_lock account,
                                std::int64_t id, std::optional<std::int64_t> base_version,
                                graph_text graph) {
  check_graph(graph);
  const std::int64_t now = now_millis();
  // The update takes the workflow's row: a save that waited for another's sees its version.
  rows updated = c.run(
      "UPDATE workflows SET current_version = current_version + 1, saved_at = $3, boxes = $4, "
      "saved_order = $7 WHERE id = $1 AND account_id = $2 AND "
      "($5 = 0 OR current_version = CAST($6 AS BIGINT)) RETURNING " +
          std::string(summary_columns),
      {id, account.id, now, graph.boxes, std::int64_t{base_version ? 1 : 0},
       base_version.value_or(0), account.write});
  // No row was updated, either because the account has no such workflow or because base_version is
  // not current; the second query tells which. Without a base version $5 is 0 and the version
  // condition holds anyway, so just a missing workflow leads here.
  if (updated.empty()) {
    rows current = c.run("SELECT current_version FROM workflows WHERE id = $1 AND account_id = $2",
                         {id, account.id});
    if (current.empty()) no_workflow(id);
    std::int64_t now_current = current.front().integer(0);
    throw failure({error_kind::conflict,
                   "workflow " + std::to_string(id) + " is at version " +
                       std::to_string(now_current) + ", not " +
                       std::to_string(base_version.value_or(0)),
                   now_current});
  }
  // RETURNING gives the row after the update: a save on version 7 yields 8, which becomes the
  // number of the new version.
  workflow_summary saved = summary_of(updated.front());
  insert_version(c, account.id, id, saved.current_version, now, graph);
  // At version 12 with versions_kept 10, numbers up to 2 go and 3 to 12 stay, the new one among
  // them. While the workflow is younger than that, the bound is 0 or less and nothing is removed,
  // as numbers start at 1.
  version_change change = removed(
      c.run("DELETE FROM workflow_versions WHERE workflow_id = $1 AND number <= $2 RETURNING bytes",
            {id, saved.current_version - l.versions_kept}));
  // The limits see the net change. Adding 500 bytes while dropping one version of 300 gives
  // versions 0 and bytes +200, so an account at its version limit can still save when an old
  // version makes room.
  change.versions += 1;
  change.bytes += static_cast<std::int64_t>(graph.xml.size());
  check_limits(c, l, account.id, change);
  return saved;
}

// $3 says whether a number was given, so the 0 bound as $4 for nullopt is never compared. The join
// is what ties the version to the account.
version version_of(connection& c, std::int64_t account, std::int64_t id,
                   std::optional<std::int64_t> number) {
  rows found = c.run(
      "SELECT v.number, v.saved_at, v.boxes, v.bytes, v.graph FROM workflow_versions v "
      "JOIN workflows w ON w.id = v.workflow_id WHERE w.id = $1 AND w.account_id = $2 AND "
      "v.number = CASE WHEN $3 = 0 THEN w.current_version ELSE CAST($4 AS BIGINT) END",
      {id, account, std::int64_t{number ? 1 : 0}, number.value_or(0)});
  if (found.empty()) {
    // Without a number, finding nothing means the workflow is missing. With one, a missing
    // workflow and a missing version both end in the message below.
    if (!number) no_workflow(id);
    fail(error_kind::not_found,
         "workflow " + std::to_string(id) + " keeps no version " + std::to_string(*number));
  }
  return {info_of(found.front(), 0), found.front().text(4)};
}

// The counterpart of locked_account for reads: it takes no lock and yields just the account's id.
std::int64_t reading_account(connection& c, const account_key& key, std::int64_t workflow) {
  auto account = find_account(c, key);
  if (!account) no_workflow(workflow);
  return *account;
}

}  // namespace

workflow_summary create_workflow(connection& c, const limits& l, const account_key& key,
                                 std::string_view name, graph_text graph) {
  // The one call here that creates the account when it is new; the other writes need a workflow
  // that already exists.
  return insert_workflow(c, l, lock_or_create_account(c, key), name, graph);
}

void rename_workflow(connection& c, const account_key& key, std::int64_t id,
                     std::string_view name) {
  check_name(name);
  account_lock account = locked_account(c, key, id);
  // RETURNING 1 makes a matched row visible, so an empty answer means no such workflow. saved_at
  // and saved_order stay as they were, so renaming does not move a workflow in the list.
  if (c.run("UPDATE workflows SET name = $3 WHERE id = $1 AND account_id = $2 RETURNING 1",
            {id, account.id, name})
          .empty())
    no_workflow(id);
}

workflow_summary duplicate_workflow(connection& c, const limits& l, const account_key& key,
                                    std::int64_t id, std::string_view name) {
  account_lock account = locked_account(c, key, id);
  // Reads the current version alone; the copy starts its own history at version 1, and its bytes
  // count in full again.
  version current = version_of(c, account.id, id, std::nullopt);
  return insert_workflow(c, l, account, name, {current.graph, current.info.boxes});
}

void delete_workflow(connection& c, const account_key& key, std::int64_t id) {
  account_lock account = locked_account(c, key, id);
  // The versions go first, while their bytes can still be returned and taken off the totals. The
  // new totals are not compared with the limits, so an account above them can still delete.
  changed_totals(c, account.id,
                 removed(c.run("DELETE FROM workflow_versions WHERE workflow_id = $1 AND "
                               "account_id = $2 RETURNING bytes",
                               {id, account.id})));
  if (c.run("DELETE FROM workflows WHERE id = $1 AND account_id = $2 RETURNING 1", {id, account.id})
          .empty())
    no_workflow(id);
}

std::vector<workflow_summary> list_workflows(connection& c, const account_key& key) {
  auto account = find_account(c, key);
  std::vector<workflow_summary> all;
  // Unlike the calls that name a workflow, an unknown account is no error here: it simply has
  // none.
  if (!account) return all;
  // Sorted by saved_order, the write value of the account's lock at the last save, not by the
  // saved_at time.
  for (const row& r : c.run("SELECT " + std::string(summary_columns) +
                                " FROM workflows WHERE account_id = $1 "
                                "ORDER BY saved_order DESC",
                            {*account}))
    all.push_back(summary_of(r));
  return all;
}

workflow_detail get_workflow(connection& c, const account_key& key, std::int64_t id) {
  std::int64_t account = reading_account(c, key, id);
  rows found = c.run("SELECT " + std::string(summary_columns) +
                         " FROM workflows WHERE id = $1 AND account_id = $2",
                     {id, account});
  if (found.empty()) no_workflow(id);
  workflow_detail detail{summary_of(found.front()), {}};
  // This query names just the workflow, so it must stay behind the check above that the account
  // owns it. It leaves out the graphs, which keeps a long history light to list.
  for (const row& r : c.run("SELECT number, saved_at, boxes, bytes FROM workflow_versions "
                            "WHERE workflow_id = $1 ORDER BY number DESC",
                            {id}))
    detail.versions.push_back(info_of(r, 0));
  return detail;
}

version open_version(connection& c, const account_key& key, std::int64_t id,
                     std::optional<std::int64_t> number) {
  return version_of(c, reading_account(c, key, id), id, number);
}

workflow_summary save_version(connection& c, const limits& l, const account_key& key,
                              std::int64_t id, std::int64_t base_version, graph_text graph) {
  // The base version is passed as a given value, so even 0 is compared and leads to a conflict
  // rather than skipping the check.
  return append_version(c, l, locked_account(c, key, id), id, base_version, graph);
}

workflow_summary revert_workflow(connection& c, const limits& l, const account_key& key,
                                 std::int64_t id, std::int64_t number) {
  account_lock account = locked_account(c, key, id);
  // The old graph must be read before appending, which may delete that very version. With
  // versions_kept 5 and the workflow at 8, reverting to 4 adds version 9 and drops numbers up to
  // 4.
  version old = version_of(c, account.id, id, number);
  return append_version(c, l, account, id, std::nullopt, {old.graph, old.info.boxes});
}

std::vector<workflow_export> export_workflows(connection& c, std::int64_t account_id) {
  std::vector<workflow_export> all;
  for (const row& r : c.run("SELECT " + std::string(summary_columns) +
                                " FROM workflows WHERE account_id = $1 ORDER BY id",
                            {account_id}))
    all.push_back({summary_of(r), {}});
  rows versions = c.run(
      "SELECT workflow_id, number, saved_at, boxes, bytes, graph FROM workflow_versions "
      "WHERE account_id = $1 ORDER BY workflow_id, number",
      {account_id});
  // Both queries sort by workflow id, so one pass pairs them and into never moves back. With
  // workflows 4, 7 and 9 and versions of 4, 4 and 9, it steps over 7, whose list stays empty.
  auto into = all.begin();
  for (const row& r : versions) {
    while (into != all.end() && into->summary.id != r.integer(0)) ++into;
    // Past the last workflow no later version can match either, and into must not be dereferenced.
    if (into == all.end()) break;
    into->versions.push_back({info_of(r, 1), r.text(5)});
  }
  return all;
}

}  // namespace store::queries
