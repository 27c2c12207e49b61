// A record of one of the four resource kinds, where an answer may hold any of them: a record
// fetched by a kind chosen at run time, or the entries of a workspace.
#pragma once

#include <variant>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"

namespace swagger {

// In the order of the type words computing, data, datacenter, storage.
using ResourceRecord =
    std::variant<ModelsComputingModel, ModelsDataModel, ModelsDatacenterModel, ModelsStorageModel>;

}  // namespace swagger
