// The processors of a datacenter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// The numbers start at 0 and Shared at false, so these values also stand for data that was never
// filled in.
struct ModelsDatacenterCpuModel {
  std::string Architecture;
  std::int32_t Cores = 0;
  std::int32_t MinimumMemory = 0;
  std::string Platform;
  bool Shared = false;
};

// Needs no object, since the pointer only selects the overload.
constexpr auto record_fields(const ModelsDatacenterCpuModel*) {
  using T = ModelsDatacenterCpuModel;
  // Cores is the one entry marked Written::always, so its mark differs from that of MinimumMemory,
  // the other number here.
  return std::tuple{field("architecture", &T::Architecture, "Architecture", Written::if_set),
                    field("cores", &T::Cores, "Cores", Written::always),
                    field("minimum_memory", &T::MinimumMemory, "MinimumMemory", Written::if_set),
                    field("platform", &T::Platform, "Platform", Written::if_set),
                    field("shared", &T::Shared, "Shared", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsDatacenterCpuModel*) {
  return "swagger.ModelsDatacenterCpuModel";
}

}  // namespace swagger
