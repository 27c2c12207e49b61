// The statements of an account's workflows and their versions, each run inside a transaction
// its caller opened. Writes check the account's limits after they are done, so that a write
// that passes one throws (and its transaction rolls back) whatever it changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/connection.hpp"
#include "store/options.hpp"
#include "store/records.hpp"

namespace store::queries {

// A graph the editor saved and the number of boxes in it.
struct graph_text {
  std::string_view xml;
  std::int64_t boxes;
};

workflow_summary create_workflow(connection& c, const limits& l, const account_key& key,
                                 std::string_view name, graph_text graph);
void rename_workflow(connection& c, const account_key& key, std::int64_t id, std::string_view name);
// A new workflow named name whose first version is the current one of workflow id.
workflow_summary duplicate_workflow(connection& c, const limits& l, const account_key& key,
                                    std::int64_t id, std::string_view name);
void delete_workflow(connection& c, const account_key& key, std::int64_t id);

// Newest saved first.
std::vector<workflow_summary> list_workflows(connection& c, const account_key& key);
workflow_detail get_workflow(connection& c, const account_key& key, std::int64_t id);
// The version number of workflow id, or its current one.
version open_version(connection& c, const account_key& key, std::int64_t id,
                     std::optional<std::int64_t> number);

// Adds a version when base_version is the current one; throws failure (conflict, with the
// current version) when another save came first.
workflow_summary save_version(connection& c, const limits& l, const account_key& key,
                              std::int64_t id, std::int64_t base_version, graph_text graph);
// Adds a version with the graph of version number.
workflow_summary revert_workflow(connection& c, const limits& l, const account_key& key,
                                 std::int64_t id, std::int64_t number);

std::vector<workflow_export> export_workflows(connection& c, std::int64_t account_id);

}  // namespace store::queries
