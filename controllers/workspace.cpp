#include "controllers/workspace.hpp"

#include <utility>
#include <vector>

#include "api-client/zu-catalog/api_workspace.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "controllers/catalog_failure.hpp"
#include "models/resource_kinds.hpp"
#include "portal/record_values.hpp"

namespace controllers {

asio::awaitable<void> WorkspaceController::GetWorkspace() {
  auto& api = *services().Catalog;
  auto workspace = co_await api.WorkspaceApi.WorkspaceControllerGetWorkspace(CatalogContext());
  if (workspace.err) {
    services().CatalogWarnings.warn(workspace.err.Error(), request_id());
    ShowCatalogUnavailable(*this, workspace.err);
    co_return;
  }
  // One call per non-empty group, one after another, in the kinds' order. A failed call costs
  // a warning, not the page. Records are kept in the type the catalog answers with; the groups
  // say which ID list each came from, since datacenters and storage offers arrive as computing
  // records.
  platform::tmpl::list entries;
  platform::tmpl::list groups;
  for (const auto& kind : models::ResourceKinds()) {
    const auto& ids = workspace.value.*kind.workspaceIds;
    if (ids.empty()) continue;
    auto fetched = co_await kind.fetchMany(api, CatalogContext(), ids);
    if (fetched.err) services().CatalogWarnings.warn(fetched.err.Error(), request_id());
    if (fetched.value.empty()) continue;
    platform::tmpl::list group_entries;
    for (auto& record : fetched.value) {
      group_entries.push_back(portal::RecordValue(std::move(record)));
      entries.push_back(group_entries.back());
    }
    groups.push_back(platform::tmpl::map{{"Word", kind.word},
                                         {"Singular", kind.singular},
                                         {"Plural", kind.plural},
                                         {"Count", group_entries.size()},
                                         {"Entries", std::move(group_entries)}});
  }
  data()["list"] = std::move(entries);
  data()["Groups"] = std::move(groups);
  set_template("workspace.tpl");
}

std::vector<platform::web::declared_route<WorkspaceController>>
WorkspaceController::Declarations() {
  return {{"GetWorkspace", "/", {"GET"}, &WorkspaceController::GetWorkspace}};
}

}  // namespace controllers
