/*
 * Fetches data records by building a path from the ID or IDs and awaiting detail::get_decoded,
 * whose Result is handed on unchanged.
 */
#include "api-client/zu-catalog/api_data.hpp"

#include "api-client/zu-catalog/operation.hpp"
#include "api-client/zu-catalog/parameters.hpp"

namespace swagger {

using platform::http::path_segment_escape;

// ctx and ID are taken by value so that the coroutine frame owns them; with references, a caller's
// temporary could be gone before the awaitable is started.
boost::asio::awaitable<Result<ModelsDataModel>> DataApiService::DataControllerGetDataByID(
    Context ctx, std::string ID) {
  co_return co_await detail::get_decoded<ModelsDataModel>(
      *client, "DataControllerGetDataByID", ctx,
      client->cfg->BasePath + "/data/" + path_segment_escape(ID));
}

boost::asio::awaitable<Result<std::vector<ModelsDataModel>>>
DataApiService::DataControllerGetMultipleDataByIDs(Context ctx, std::vector<std::string> IDs) {
  co_return co_await detail::get_decoded<std::vector<ModelsDataModel>>(
      *client, "DataControllerGetMultipleDataByIDs", ctx,
      client->cfg->BasePath + "/data/multi/" + path_segment_escape(listText(IDs)));
}

}  // namespace swagger
