/*
 * Looks up datacenters by one ID or by a list, with different result types: the single lookup
 * decodes a ModelsDatacenterModel, the list lookup a vector of ModelsComputingModel.
 */
#include "api-client/zu-catalog/api_datacenter.hpp"

#include "api-client/zu-catalog/operation.hpp"
#include "api-client/zu-catalog/parameters.hpp"

namespace swagger {

using platform::http::path_segment_escape;

boost::asio::awaitable<Result<std::vector<ModelsComputingModel>>>
DatacenterApiService::DatacenterControllerGetMultipleDatacentersByIDs(
    Context ctx, std::vector<std::string> IDs) {
  co_return co_await detail::get_decoded<std::vector<ModelsComputingModel>>(
      *client, "DatacenterControllerGetMultipleDatacentersByIDs", ctx,
      client->cfg->BasePath + "/datacenter/multi/" + path_segment_escape(listText(IDs)));
}

boost::asio::awaitable<Result<ModelsDatacenterModel>>
DatacenterApiService::DatacenterControllerGetOneDatacenter(Context ctx, std::string ID) {
  // An ID such as "a/b" must not reach the URL raw, since its slash would start a new path
  // segment.
  co_return co_await detail::get_decoded<ModelsDatacenterModel>(
      *client, "DatacenterControllerGetOneDatacenter", ctx,
      client->cfg->BasePath + "/datacenter/" + path_segment_escape(ID));
}

}  // namespace swagger
