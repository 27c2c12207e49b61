// Operations on computing resources.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string>
#include <vector>

#include "api-client/zu-catalog/context.hpp"
#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/result.hpp"
#include "api-client/zu-catalog/service.hpp"

namespace swagger {

// Both operations read the inherited client pointer, which the APIClient constructor sets to its
// own object. A handle, or a copy of one, must therefore not be used after that APIClient is
// destroyed.
struct ComputingApiService : service {
  // GET /computing/{ID}
  boost::asio::awaitable<Result<ModelsComputingModel>> ComputingControllerGetComputingByID(
      Context ctx, std::string ID);
  // GET /computing/multi/{IDs}
  boost::asio::awaitable<Result<std::vector<ModelsComputingModel>>>
  ComputingControllerGetMultipleComputingByIDs(Context ctx, std::vector<std::string> IDs);
};

}  // namespace swagger
