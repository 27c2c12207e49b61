// The user's workspace in the catalog.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string>

#include "api-client/zu-catalog/context.hpp"
#include "api-client/zu-catalog/model_workspace.hpp"
#include "api-client/zu-catalog/result.hpp"
#include "api-client/zu-catalog/service.hpp"

namespace swagger {

struct WorkspaceApiService : service {
  // POST /workspace/?id=...&rtype=... with no body; the answer is not decoded.
  boost::asio::awaitable<Response> WorkspaceControllerAddModelToWorkspace(Context ctx,
                                                                          std::string id,
                                                                          std::string rtype);
  // GET /workspace/list
  boost::asio::awaitable<Result<ModelsWorkspace>> WorkspaceControllerGetWorkspace(Context ctx);
};

}  // namespace swagger
