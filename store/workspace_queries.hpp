// The statements of an account's workspace, each run inside a transaction its caller opened.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/connection.hpp"
#include "store/records.hpp"

namespace store::queries {

workspace_add add_item(connection& c, const account_key& key, item_kind kind,
                       std::string_view record_id);
// Throws failure (not_found) when the item is not there.
void remove_item(connection& c, const account_key& key, item_kind kind, std::string_view record_id);
// The number of items removed.
std::int64_t clear_workspace(connection& c, const account_key& key);

// One statement, which sees one state of the database on its own. Empty for an account the
// store has never seen.
workspace list_workspace(connection& c, const account_key& key);

}  // namespace store::queries
