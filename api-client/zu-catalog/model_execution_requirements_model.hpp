// What a computing resource needs to run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Amounts are 32-bit integers except DiskIo, which is text and is not parsed here. Every number
// starts at 0 and Parallel at false.
struct ModelsExecutionRequirementsModel {
  std::int32_t Cpus = 0;
  std::string DiskIo;
  std::int32_t Gpus = 0;
  bool Parallel = false;
  std::int32_t Ram = 0;
  std::int32_t ScalingModel = 0;
};

// Reads no object; the table is built from member pointers alone.
constexpr auto record_fields(const ModelsExecutionRequirementsModel*) {
  using T = ModelsExecutionRequirementsModel;
  // Cpus and Ram are marked Written::always while Gpus is not, so an entry's mark has to be chosen
  // per field and cannot be inferred from its type.
  return std::tuple{field("cpus", &T::Cpus, "Cpus", Written::always),
                    field("disk_io", &T::DiskIo, "DiskIo", Written::if_set),
                    field("gpus", &T::Gpus, "Gpus", Written::if_set),
                    field("parallel", &T::Parallel, "Parallel", Written::if_set),
                    field("ram", &T::Ram, "Ram", Written::always),
                    field("scaling_model", &T::ScalingModel, "ScalingModel", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsExecutionRequirementsModel*) {
  return "swagger.ModelsExecutionRequirementsModel";
}

}  // namespace swagger
