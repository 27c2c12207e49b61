/*
 * Binds the operation handles to one APIClient and passes finished requests to its HTTP client.
 */
#include "api-client/zu-catalog/client.hpp"

#include <utility>

namespace swagger {

std::shared_ptr<APIClient> ZUCatalogAPI;

APIClient::APIClient(std::shared_ptr<Configuration> config) : cfg(std::move(config)) {
  // This writes to the shared Configuration, so its other holders see the default client too;
  // config must not be null.
  if (!cfg->HTTPClient) cfg->HTTPClient = &platform::http::default_client();
  common.client = this;
  // Every handle is a view of the one common record.
  ComputingApi.client = DataApi.client = DatacenterApi.client = ScheduleApi.client =
      SearchApi.client = StorageApi.client = UserApi.client = WorkflowApi.client =
          WorkspaceApi.client = common.client;
}

boost::asio::awaitable<platform::http::client_result> APIClient::callAPI(
    platform::http::client_request request) const {
  co_return co_await cfg->HTTPClient->send(std::move(request));
}

}  // namespace swagger
