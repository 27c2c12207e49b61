/*
 * Turns one computing ID, or a list of them, into a URL under the configured BasePath and lets
 * detail::get_decoded carry out the call and build the typed result.
 */
#include "api-client/zu-catalog/api_computing.hpp"

#include "api-client/zu-catalog/operation.hpp"
#include "api-client/zu-catalog/parameters.hpp"

namespace swagger {

using platform::http::path_segment_escape;

boost::asio::awaitable<Result<ModelsComputingModel>>
ComputingApiService::ComputingControllerGetComputingByID(Context ctx, std::string ID) {
  co_return co_await detail::get_decoded<ModelsComputingModel>(
      *client, "ComputingControllerGetComputingByID", ctx,
      client->cfg->BasePath + "/computing/" + path_segment_escape(ID));
}

boost::asio::awaitable<Result<std::vector<ModelsComputingModel>>>
ComputingApiService::ComputingControllerGetMultipleComputingByIDs(Context ctx,
                                                                  std::vector<std::string> IDs) {
  // listText turns the list into one text first, and the escape then runs over that whole text,
  // separators included.
  co_return co_await detail::get_decoded<std::vector<ModelsComputingModel>>(
      *client, "ComputingControllerGetMultipleComputingByIDs", ctx,
      client->cfg->BasePath + "/computing/multi/" + path_segment_escape(listText(IDs)));
}

}  // namespace swagger
