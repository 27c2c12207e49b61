#include "controllers/workspace.hpp"

#include <utility>
#include <vector>

#include "api-client/zu-catalog/api_computing.hpp"
#include "api-client/zu-catalog/api_data.hpp"
#include "api-client/zu-catalog/api_datacenter.hpp"
#include "api-client/zu-catalog/api_storage.hpp"
#include "api-client/zu-catalog/api_workspace.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "platform/log/log.hpp"

namespace controllers {

namespace {

// Appends the records of one group's call; a failed call costs a warning, not the page.
template <class T>
void AppendGroup(platform::tmpl::list& entries, swagger::Result<std::vector<T>>&& fetched) {
  if (fetched.err) platform::log::warning(fetched.err.Error());
  for (auto& record : fetched.value) entries.push_back(swagger::ToValue(std::move(record)));
}

}  // namespace

asio::awaitable<void> WorkspaceController::GetWorkspace() {
  auto& api = *swagger::ZUCatalogAPI;
  auto workspace = co_await api.WorkspaceApi.WorkspaceControllerGetWorkspace(swagger::Background());
  if (workspace.err) {
    platform::log::warning(workspace.err.Error());
    co_return;
  }
  const auto& ids = workspace.value;
  // One call per non-empty group, one after another, in this order. The datacenter and
  // storage calls answer with computing records, which are kept as they come.
  platform::tmpl::list entries;
  if (!ids.Data.empty()) {
    AppendGroup(entries, co_await api.DataApi.DataControllerGetMultipleDataByIDs(
                             swagger::Background(), ids.Data));
  }
  if (!ids.Computing.empty()) {
    AppendGroup(entries, co_await api.ComputingApi.ComputingControllerGetMultipleComputingByIDs(
                             swagger::Background(), ids.Computing));
  }
  if (!ids.Datacenter.empty()) {
    AppendGroup(entries, co_await api.DatacenterApi.DatacenterControllerGetMultipleDatacentersByIDs(
                             swagger::Background(), ids.Datacenter));
  }
  if (!ids.Storage.empty()) {
    AppendGroup(entries, co_await api.StorageApi.StorageControllerGetMultipleStoragesByIDs(
                             swagger::Background(), ids.Storage));
  }
  data()["list"] = std::move(entries);
  set_template("workspace.tpl");
}

std::vector<platform::web::declared_route<WorkspaceController>>
WorkspaceController::Declarations() {
  return {{"GetWorkspace", "/", {"GET"}, &WorkspaceController::GetWorkspace}};
}

}  // namespace controllers
