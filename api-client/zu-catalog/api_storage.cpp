/*
 * Reads storage resources through two coroutines that differ in path and result type; both leave
 * sending and decoding to detail::get_decoded.
 */
#include "api-client/zu-catalog/api_storage.hpp"

#include "api-client/zu-catalog/operation.hpp"
#include "api-client/zu-catalog/parameters.hpp"

namespace swagger {

using platform::http::path_segment_escape;

boost::asio::awaitable<Result<ModelsStorageModel>> StorageApiService::StorageControllerGet(
    Context ctx, std::string ID) {
  co_return co_await detail::get_decoded<ModelsStorageModel>(
      *client, "StorageControllerGet", ctx,
      client->cfg->BasePath + "/storage/" + path_segment_escape(ID));
}

boost::asio::awaitable<Result<std::vector<ModelsComputingModel>>>
StorageApiService::StorageControllerGetMultipleStoragesByIDs(Context ctx,
                                                             std::vector<std::string> IDs) {
  // The multi/ part keeps this path apart from the single lookup: a list goes below
  // /storage/multi/, while one ID follows /storage/ directly.
  co_return co_await detail::get_decoded<std::vector<ModelsComputingModel>>(
      *client, "StorageControllerGetMultipleStoragesByIDs", ctx,
      client->cfg->BasePath + "/storage/multi/" + path_segment_escape(listText(IDs)));
}

}  // namespace swagger
