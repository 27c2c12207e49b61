// The portal's record of each resource type, so that the data file is checked against the very
// field tables the portal decodes with.
#pragma once

#include <tuple>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"
#include "demo/catalog/resource_type.hpp"

namespace catalog_demo {

// In the order of resource_type.
using wire_records = std::tuple<swagger::ModelsComputingModel, swagger::ModelsDataModel,
                                swagger::ModelsDatacenterModel, swagger::ModelsStorageModel>;
static_assert(std::tuple_size_v<wire_records> == all_types.size());

}  // namespace catalog_demo
