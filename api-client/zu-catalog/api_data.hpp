// Operations on data resources.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string>
#include <vector>

#include "api-client/zu-catalog/context.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/result.hpp"
#include "api-client/zu-catalog/service.hpp"

namespace swagger {

// The coroutines read client and its BasePath when they are awaited, not when they are called, so
// the APIClient that the inherited pointer names must live until the operation has finished.
struct DataApiService : service {
  // GET /data/{ID}
  boost::asio::awaitable<Result<ModelsDataModel>> DataControllerGetDataByID(Context ctx,
                                                                            std::string ID);
  // GET /data/multi/{IDs}
  boost::asio::awaitable<Result<std::vector<ModelsDataModel>>> DataControllerGetMultipleDataByIDs(
      Context ctx, std::vector<std::string> IDs);
};

}  // namespace swagger
