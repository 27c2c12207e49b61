// The current records of a workspace's items, fetched from the catalog with one multi-ID call
// per kind, all kinds at once.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>
#include <vector>

#include "api-client/zu-catalog/client.hpp"
#include "api-client/zu-catalog/resource_record.hpp"
#include "models/resource_kinds.hpp"
#include "platform/log/rate_limited.hpp"
#include "store/records.hpp"

namespace controllers {

struct WorkspaceEntry {
  std::string id;
  // Empty when the catalog no longer holds the record, or its call failed (group's failed).
  std::optional<swagger::ResourceRecord> record;
};

struct WorkspaceKindIds {
  const models::ResourceKind* kind;
  std::vector<std::string> ids;
};

struct WorkspaceRecords {
  const models::ResourceKind* kind;
  // Matched: in the order of the IDs asked for, each once; else the records as they came.
  std::vector<WorkspaceEntry> entries;
  bool failed = false;     // the catalog's call failed (its error was warned of)
  bool timed_out = false;  // ... for want of time
};

enum class RecordsBy { matched_ids, as_answered };

// Where the calls of one request go and how their faults are told.
struct WorkspaceFetch {
  swagger::APIClient& api;
  swagger::Context context;
  platform::log::rate_limited_warning& warnings;
  std::string_view request_id;
};

// The records of each group's IDs; groups without IDs are left out. Matched to the IDs, an
// entry without a record is one the catalog no longer holds (or did not answer for).
boost::asio::awaitable<std::vector<WorkspaceRecords>> FetchWorkspaceRecords(
    WorkspaceFetch fetch, std::vector<WorkspaceKindIds> groups, RecordsBy by);

// The IDs of a user's own workspace, by kind in the kinds' order.
std::vector<WorkspaceKindIds> OwnWorkspaceIds(store::workspace items);

// The IDs of the catalog's shared workspace, by kind in the kinds' order.
std::vector<WorkspaceKindIds> SharedWorkspaceIds(const swagger::ModelsWorkspace& workspace);

}  // namespace controllers
