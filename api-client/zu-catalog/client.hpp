// The catalog service client (namespace swagger): configuration, request builder, sending,
// decoding, and the process-wide client ZUCatalogAPI.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "api-client/zu-catalog/api_computing.hpp"
#include "api-client/zu-catalog/api_data.hpp"
#include "api-client/zu-catalog/api_datacenter.hpp"
#include "api-client/zu-catalog/api_search.hpp"
#include "api-client/zu-catalog/api_storage.hpp"
#include "api-client/zu-catalog/api_workspace.hpp"
#include "api-client/zu-catalog/body.hpp"
#include "api-client/zu-catalog/configuration.hpp"
#include "api-client/zu-catalog/context.hpp"
#include "api-client/zu-catalog/error.hpp"
#include "api-client/zu-catalog/service.hpp"
#include "platform/http/client.hpp"
#include "platform/http/codec.hpp"

namespace swagger {

using HeaderParams = std::map<std::string, std::string>;

struct PreparedRequest {
  std::optional<platform::http::client_request> request;  // exactly one of the two is set
  Error err;
};

class APIClient {
 public:
  // Uses the shared default HTTP client when cfg names none.
  explicit APIClient(std::shared_ptr<Configuration> cfg);
  APIClient(const APIClient&) = delete;
  APIClient& operator=(const APIClient&) = delete;

  // Builds a request: body, multipart or URL-encoded form, URL with query, headers, Host,
  // User-Agent, context credentials, default headers. `path` is the full URL text; ctx may be
  // null; headerParams may be changed (its Content-Type).
  PreparedRequest prepareRequest(const Context* ctx, const std::string& path,
                                 const std::string& method, const Body* postBody,
                                 HeaderParams& headerParams,
                                 const platform::http::form_values& queryParams,
                                 const platform::http::form_values& formParams,
                                 const std::string& fileName, const std::string& fileBytes) const;

  // Sends with the configured HTTP client; a status of 300 or more is no error here.
  boost::asio::awaitable<platform::http::client_result> callAPI(
      platform::http::client_request request) const;

  std::shared_ptr<Configuration> cfg;
  service common;
  ComputingApiService ComputingApi;
  DataApiService DataApi;
  DatacenterApiService DatacenterApi;
  ScheduleApiService ScheduleApi;
  SearchApiService SearchApi;
  StorageApiService StorageApi;
  UserApiService UserApi;
  WorkflowApiService WorkflowApi;
  WorkspaceApiService WorkspaceApi;
};

// A client for the catalog at host:port zuCatalogUrl, sending zuCatalogToken with every call.
std::shared_ptr<APIClient> MakeZUCatalogAPI(const std::string& zuCatalogUrl,
                                            const std::string& zuCatalogToken);

// The one client of the process, set by CreateZUCatalogAPI at start-up, read-only after. Only
// the start-up reads it: the portal's code reaches its client through the portal's services.
extern std::shared_ptr<APIClient> ZUCatalogAPI;

// Makes the process's client (MakeZUCatalogAPI) and stores it in ZUCatalogAPI.
void CreateZUCatalogAPI(const std::string& zuCatalogUrl, const std::string& zuCatalogToken);

}  // namespace swagger
