// The memory of a datacenter.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Ecc starts as false and Size as 0, the same values a record would hold if they had been given
// explicitly.
struct ModelsDatacenterMemoryModel {
  bool Ecc = false;
  std::int32_t Size = 0;
};

// Both entries are marked Written::if_set; the pointer's value is not used.
constexpr auto record_fields(const ModelsDatacenterMemoryModel*) {
  using T = ModelsDatacenterMemoryModel;
  return std::tuple{field("ecc", &T::Ecc, "Ecc", Written::if_set),
                    field("size", &T::Size, "Size", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsDatacenterMemoryModel*) {
  return "swagger.ModelsDatacenterMemoryModel";
}

}  // namespace swagger
