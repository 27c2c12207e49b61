// Operations on datacenter resources.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string>
#include <vector>

#include "api-client/zu-catalog/context.hpp"
#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/result.hpp"
#include "api-client/zu-catalog/service.hpp"

namespace swagger {

struct DatacenterApiService : service {
  // GET /datacenter/multi/{IDs}. The catalog answers with computing records: of each datacenter
  // only the members a computing record also has are read.
  boost::asio::awaitable<Result<std::vector<ModelsComputingModel>>>
  DatacenterControllerGetMultipleDatacentersByIDs(Context ctx, std::vector<std::string> IDs);
  // GET /datacenter/{ID}
  boost::asio::awaitable<Result<ModelsDatacenterModel>> DatacenterControllerGetOneDatacenter(
      Context ctx, std::string ID);
};

}  // namespace swagger
