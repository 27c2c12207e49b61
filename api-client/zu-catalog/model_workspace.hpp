// A user's workspace: the identifiers of the resources collected in it, per
// resource type, and one workflow.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api-client/zu-catalog/model_workflow.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Unlike a search result, which holds whole records, these four lists hold strings, so the details
// of a resource have to be obtained elsewhere.
struct ModelsWorkspace {
  // One workflow or none, in spite of the plural name.
  std::optional<ModelsWorkflow> Workflows;
  std::vector<std::string> Computing;
  std::vector<std::string> Data;
  std::vector<std::string> Datacenter;
  std::vector<std::string> Storage;
  std::string UserId;
};

// UserId appears as "user_id", so the first text and the member's name are not interchangeable.
constexpr auto record_fields(const ModelsWorkspace*) {
  using T = ModelsWorkspace;
  // No entry is marked Written::always, not even the one for UserId.
  return std::tuple{field("Workflows", &T::Workflows, "Workflows", Written::if_set),
                    field("computing", &T::Computing, "Computing", Written::if_set),
                    field("data", &T::Data, "Data", Written::if_set),
                    field("datacenter", &T::Datacenter, "Datacenter", Written::if_set),
                    field("storage", &T::Storage, "Storage", Written::if_set),
                    field("user_id", &T::UserId, "UserId", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsWorkspace*) {
  return "swagger.ModelsWorkspace";
}

}  // namespace swagger
