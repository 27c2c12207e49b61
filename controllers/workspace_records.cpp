/*
 * Turns a workspace's IDs into catalog records. OwnWorkspaceIds and SharedWorkspaceIds bring the
 * two sources into one shape, a list of IDs per resource kind; FetchWorkspaceRecords then starts
 * one call per kind that has IDs, waits for all of them and lets Matched pair each answer with its
 * group. A call's error stays inside its group as a flag and a warning, while a thrown exception
 * leaves the whole fetch.
 */
#include "controllers/workspace_records.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <utility>

namespace controllers {

namespace asio = boost::asio;

namespace {

// The lambda's return type is spelled out because a deduced one would return a copy, and the
// reference handed back would dangle. The reference lives as long as the record.
const std::string& RecordID(const swagger::ResourceRecord& record) {
  return std::visit([](const auto& r) -> const std::string& { return r.ID; }, record);
}

WorkspaceRecords Matched(WorkspaceKindIds group,
                         swagger::Result<std::vector<swagger::ResourceRecord>> fetched,
                         RecordsBy by, const WorkspaceFetch& fetch) {
  WorkspaceRecords out{group.kind, {}, static_cast<bool>(fetched.err)};
  if (fetched.err) fetch.warnings.warn(fetched.err.Error(), fetch.request_id);
  out.timed_out = fetched.err.TimedOut();
  if (by == RecordsBy::as_answered) {
    // The ID is copied before the record is moved, since braced initialisers run left to right.
    for (auto& record : fetched.value) out.entries.push_back({RecordID(record), std::move(record)});
    return out;
  }
  // The answer may come in another order or lack some IDs, so each ID looks for its record. Asked
  // for a, b, c and answered c, a, the entries are a with its record, b without, c with its
  // record. A found record is moved out and serves one entry, so the IDs should be distinct.
  for (auto& id : group.ids) {
    WorkspaceEntry entry{std::move(id), std::nullopt};
    for (auto& record : fetched.value)
      if (RecordID(record) == entry.id) {
        entry.record = std::move(record);
        break;
      }
    out.entries.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

asio::awaitable<std::vector<WorkspaceRecords>> FetchWorkspaceRecords(
    WorkspaceFetch fetch, std::vector<WorkspaceKindIds> groups, RecordsBy by) {
  std::erase_if(groups, [](const WorkspaceKindIds& g) { return g.ids.empty(); });
  std::vector<WorkspaceRecords> out;
  if (groups.empty()) co_return out;
  auto executor = co_await asio::this_coro::executor;
  using Fetch = decltype(asio::co_spawn(
      executor, groups[0].kind->fetchMany(fetch.api, fetch.context, {}), asio::deferred));
  // Deferred operations do not start here; the parallel group launches them together. The groups
  // stay untouched until all calls have ended, so the IDs passed to them remain valid.
  std::vector<Fetch> fetches;
  for (const auto& group : groups)
    fetches.push_back(asio::co_spawn(
        executor, group.kind->fetchMany(fetch.api, fetch.context, group.ids), asio::deferred));
  auto [order, failures, answers] =
      co_await asio::experimental::make_parallel_group(std::move(fetches))
          .async_wait(asio::experimental::wait_for_all(), asio::use_awaitable);
  // Failures and answers are indexed by launch position, not by order of completion, so index i
  // means the same kind in all three lists.
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (failures[i]) std::rethrow_exception(failures[i]);
    out.push_back(Matched(std::move(groups[i]), std::move(answers[i]), by, fetch));
  }
  co_return out;
}

std::vector<WorkspaceKindIds> OwnWorkspaceIds(store::workspace items) {
  std::vector<WorkspaceKindIds> groups;
  // The outer loop fixes the order of the groups, whatever order the store used. Kept items whose
  // kind word matches no resource kind are dropped, and a kind without items gives an empty group,
  // which the fetch leaves out. The stored pointer refers into the ResourceKinds list, which must
  // outlive the groups.
  for (const auto& kind : models::ResourceKinds()) {
    WorkspaceKindIds group{&kind, {}};
    for (auto& kept : items)
      if (store::kind_word(kept.kind) == kind.word)
        for (auto& item : kept.items) group.ids.push_back(std::move(item.record_id));
    groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<WorkspaceKindIds> SharedWorkspaceIds(const swagger::ModelsWorkspace& workspace) {
  std::vector<WorkspaceKindIds> groups;
  for (const auto& kind : models::ResourceKinds())
    groups.push_back({&kind, workspace.*kind.workspaceIds});
  return groups;
}

}  // namespace controllers
