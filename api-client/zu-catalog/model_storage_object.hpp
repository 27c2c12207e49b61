// A storage element of a workflow.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api-client/zu-catalog/model_primitive_object_id.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Besides the optional reference it keeps two separate lists of strings, both empty at the start.
// Nothing here ties the lists to each other, so their lengths may differ.
struct ModelsStorageObject {
  std::vector<std::string> Inputs;
  std::vector<std::string> Outputs;
  std::optional<PrimitiveObjectId> ReferenceID;
};

// All three entries are marked Written::if_set, and the pointer's value is never used.
constexpr auto record_fields(const ModelsStorageObject*) {
  using T = ModelsStorageObject;
  return std::tuple{field("inputs", &T::Inputs, "Inputs", Written::if_set),
                    field("outputs", &T::Outputs, "Outputs", Written::if_set),
                    field("referenceID", &T::ReferenceID, "ReferenceID", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsStorageObject*) {
  return "swagger.ModelsStorageObject";
}

}  // namespace swagger
