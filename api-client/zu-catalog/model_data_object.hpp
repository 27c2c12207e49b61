// A data element of a workflow.
#pragma once

#include <optional>
#include <string_view>
#include <tuple>

#include "api-client/zu-catalog/model_primitive_object_id.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// The identifier type has no members, so the optional's engaged state is all this record holds:
// two records differ just by having or lacking a reference.
struct ModelsDataObject {
  std::optional<PrimitiveObjectId> ReferenceID;
};

constexpr auto record_fields(const ModelsDataObject*) {
  using T = ModelsDataObject;
  // The single entry still goes into a tuple, the same shape as the longer tables.
  return std::tuple{field("referenceID", &T::ReferenceID, "ReferenceID", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsDataObject*) {
  return "swagger.ModelsDataObject";
}

}  // namespace swagger
