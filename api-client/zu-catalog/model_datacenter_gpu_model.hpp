// One kind of graphics processor of a datacenter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// A datacenter holds a list of these, one element per kind, and each element owns its strings and
// numbers. Zero in a number is also its starting value, so it does not prove that zero was stated.
struct ModelsDatacenterGpuModel {
  std::int32_t CudaCores = 0;
  std::int32_t Memory = 0;
  std::string Model;
  std::int32_t TensorCores = 0;
};

// All entries are marked Written::if_set, so no member of this record is singled out. The argument
// is never dereferenced.
constexpr auto record_fields(const ModelsDatacenterGpuModel*) {
  using T = ModelsDatacenterGpuModel;
  return std::tuple{field("cuda_cores", &T::CudaCores, "CudaCores", Written::if_set),
                    field("memory", &T::Memory, "Memory", Written::if_set),
                    field("model", &T::Model, "Model", Written::if_set),
                    field("tensor_cores", &T::TensorCores, "TensorCores", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsDatacenterGpuModel*) {
  return "swagger.ModelsDatacenterGpuModel";
}

}  // namespace swagger
