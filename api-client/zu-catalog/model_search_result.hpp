// The answer to a search, one list per resource type.
#pragma once

#include <string_view>
#include <tuple>
#include <vector>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Each list holds whole records by value, so the result stays valid on its own and copying it
// copies every record found. A type without matches is simply an empty list.
struct ModelsSearchResult {
  std::vector<ModelsComputingModel> Computing;
  std::vector<ModelsDataModel> Data;
  std::vector<ModelsDatacenterModel> Datacenter;
  std::vector<ModelsStorageModel> Storage;
};

// Works from the pointer's type and never looks at a result.
constexpr auto record_fields(const ModelsSearchResult*) {
  using T = ModelsSearchResult;
  // Computing is the one list marked Written::always; the other three are marked Written::if_set,
  // so an empty Computing list is not treated alike in the table.
  return std::tuple{field("computing", &T::Computing, "Computing", Written::always),
                    field("data", &T::Data, "Data", Written::if_set),
                    field("datacenter", &T::Datacenter, "Datacenter", Written::if_set),
                    field("storage", &T::Storage, "Storage", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsSearchResult*) {
  return "swagger.ModelsSearchResult";
}

}  // namespace swagger
