/*
 * Adds a model to the workspace with a POST and reads the workspace with a GET; the first returns
 * the Response of detail::exchange, the second a decoded ModelsWorkspace.
 */
#include "api-client/zu-catalog/api_workspace.hpp"

#include "api-client/zu-catalog/operation.hpp"
#include "api-client/zu-catalog/parameters.hpp"

namespace swagger {

boost::asio::awaitable<Response> WorkspaceApiService::WorkspaceControllerAddModelToWorkspace(
    Context ctx, std::string id, std::string rtype) {
  platform::http::form_values query;
  // The values go into the query, not the path, so path_segment_escape is not applied here; an
  // empty id still adds an entry under its key.
  query["id"].push_back(parameterToString(id, ""));
  query["rtype"].push_back(parameterToString(rtype, ""));
  co_return co_await detail::exchange(*client, "WorkspaceControllerAddModelToWorkspace", ctx,
                                      "POST", client->cfg->BasePath + "/workspace/",
                                      std::move(query));
}

boost::asio::awaitable<Result<ModelsWorkspace>>
WorkspaceApiService::WorkspaceControllerGetWorkspace(Context ctx) {
  co_return co_await detail::get_decoded<ModelsWorkspace>(
      *client, "WorkspaceControllerGetWorkspace", ctx, client->cfg->BasePath + "/workspace/list");
}

}  // namespace swagger
