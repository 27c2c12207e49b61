// Operations on storage resources.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string>
#include <vector>

#include "api-client/zu-catalog/context.hpp"
#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"
#include "api-client/zu-catalog/result.hpp"
#include "api-client/zu-catalog/service.hpp"

namespace swagger {

struct StorageApiService : service {
  // GET /storage/{ID}
  boost::asio::awaitable<Result<ModelsStorageModel>> StorageControllerGet(Context ctx,
                                                                          std::string ID);
  // GET /storage/multi/{IDs}. The catalog answers with computing records: of each storage only
  // the members a computing record also has are read.
  boost::asio::awaitable<Result<std::vector<ModelsComputingModel>>>
  StorageControllerGetMultipleStoragesByIDs(Context ctx, std::vector<std::string> IDs);
};

}  // namespace swagger
