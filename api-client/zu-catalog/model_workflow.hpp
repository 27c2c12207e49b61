// A workflow kept in a workspace.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api-client/zu-catalog/model_computing_object.hpp"
#include "api-client/zu-catalog/model_data_object.hpp"
#include "api-client/zu-catalog/model_datacenter_object.hpp"
#include "api-client/zu-catalog/model_storage_object.hpp"
#include "api-client/zu-catalog/model_workflow_schedule.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

// Each kind of element has at most one record, held by value in an optional, so a workflow owns
// its parts and an absent part differs from a present but empty one.
struct ModelsWorkflow {
  std::string MxgraphXML;
  std::optional<ModelsComputingObject> Computing;
  std::optional<ModelsDataObject> Data;
  std::optional<ModelsDatacenterObject> Datacenter;
  // Despite the plural, this holds one schedule or none.
  std::optional<ModelsWorkflowSchedule> Schedules;
  std::optional<ModelsStorageObject> Storage;
};

// The nested types bring their own record_fields overloads, so this table lists just the direct
// members.
constexpr auto record_fields(const ModelsWorkflow*) {
  using T = ModelsWorkflow;
  // No entry is marked Written::always, so a default-built workflow has neither a set member nor
  // one that is singled out.
  return std::tuple{field("MxgraphXML", &T::MxgraphXML, "MxgraphXML", Written::if_set),
                    field("computing", &T::Computing, "Computing", Written::if_set),
                    field("data", &T::Data, "Data", Written::if_set),
                    field("datacenter", &T::Datacenter, "Datacenter", Written::if_set),
                    field("schedules", &T::Schedules, "Schedules", Written::if_set),
                    field("storage", &T::Storage, "Storage", Written::if_set)};
}

constexpr std::string_view record_type_name(const ModelsWorkflow*) {
  return "swagger.ModelsWorkflow";
}

}  // namespace swagger
