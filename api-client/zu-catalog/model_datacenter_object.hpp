// A datacenter element of a workflow.
#pragma once

#include <optional>
#include <string_view>
#include <tuple>

#include "api-client/zu-catalog/model_primitive_object_id.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Holds the same single optional as the data element but is a separate type, so overloads for the
// two never mix and each keeps its own type name.
struct ModelsDatacenterObject {
  std::optional<PrimitiveObjectId> ReferenceID;
};

// The pointer type is what separates this table from the identical-looking one for data elements.
constexpr auto record_fields(const ModelsDatacenterObject*) {
  using T = ModelsDatacenterObject;
  return std::tuple{field("referenceID", &T::ReferenceID, "ReferenceID", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsDatacenterObject*) {
  return "swagger.ModelsDatacenterObject";
}

}  // namespace swagger
