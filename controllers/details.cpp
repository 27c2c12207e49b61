#include "controllers/details.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "api-client/zu-catalog/api_workspace.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "controllers/back_to_results.hpp"
#include "controllers/catalog_failure.hpp"
#include "controllers/dcat.hpp"
#include "controllers/notice.hpp"
#include "controllers/own_work.hpp"
#include "controllers/record_routes.hpp"
#include "controllers/related_records.hpp"
#include "models/config.hpp"
#include "platform/i18n/catalogs.hpp"
#include "portal/record_values.hpp"
#include "store/work_store.hpp"

namespace controllers {

namespace {

using platform::i18n::N_;

// A computing unit's inputs and outputs, under "Inputs" and "Outputs": lists of maps with the
// entry's "ID" and, when the catalog holds a data set of that ID, its "Name" (the ID when the
// data set has none); the others name formats, not records. A catalog that fails this
// look-up leaves every entry without a name rather than failing the page.
asio::awaitable<void> AddInputsAndOutputs(swagger::APIClient& api, swagger::Context ctx,
                                          const swagger::ModelsComputingModel& unit,
                                          platform::tmpl::map& page) {
  std::vector<std::string> ids;
  for (const auto* entries : {&unit.Dinputs, &unit.Doutputs})
    for (const auto& id : *entries)
      if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  std::map<std::string, std::string, std::less<>> names;
  if (!ids.empty()) {
    auto found = co_await models::FindResourceKind("data")->fetchMany(api, ctx, ids);
    if (!found.err)
      for (const auto& record : found.value)
        if (const auto* data_set = std::get_if<swagger::ModelsDataModel>(&record))
          names[data_set->ID] = data_set->Name.empty() ? data_set->ID : data_set->Name;
  }
  auto listed = [&](const std::vector<std::string>& entries) {
    platform::tmpl::list out;
    for (const auto& id : entries) {
      auto name = names.find(id);
      out.push_back(
          platform::tmpl::map{{"ID", id}, {"Name", name == names.end() ? "" : name->second}});
    }
    return out;
  };
  page["Inputs"] = listed(unit.Dinputs);
  page["Outputs"] = listed(unit.Doutputs);
}

// The texts here are English source texts, translated where the page shows them.
constexpr const char* kNotAdded =
    N_("The catalog could not add this resource to your workspace. Please try again in a moment.");

// What a reader is told of a record the catalog does not hold: one sentence for each kind, as
// languages inflect the kind's name within it.
const char* NotFoundMessage(std::string_view word) {
  if (word == "data")
    return N_("The catalog holds no data set with this ID. It may have been removed.");
  if (word == "computing")
    return N_("The catalog holds no computing unit with this ID. It may have been removed.");
  if (word == "datacenter")
    return N_("The catalog holds no datacenter with this ID. It may have been removed.");
  return N_("The catalog holds no storage offer with this ID. It may have been removed.");
}

}  // namespace

asio::awaitable<void> DetailsController::GetElementInfo(const models::ResourceKind& kind,
                                                        std::string id) {
  auto& api = *services().Catalog;
  auto fetched = co_await kind.fetchOne(api, CatalogContext(), id);
  if (!fetched.err) {
    if (const auto* data_set = std::get_if<swagger::ModelsDataModel>(&fetched.value)) {
      // A data set's page is also its DCAT-AP description, for a client that asks for RDF.
      set_header("Vary", "Accept");
      if (const RdfForm* form = RdfFormAsked(header("Accept"))) {
        AnswerRdf(*this, *form, pages::DatasetGraph(PublisherOf(services().Site), *data_set));
        co_return;
      }
    }
    if (const auto* unit = std::get_if<swagger::ModelsComputingModel>(&fetched.value))
      co_await AddInputsAndOutputs(api, CatalogContext(), *unit, data());
    co_await AddRelatedRecords(api, fetched.value, data());
    data()["data"] = portal::RecordValue(std::move(fetched.value));
    const std::string portal = models::PortalAddress(services().Site);
    std::string_view portal_host = portal;
    portal_host.remove_prefix(std::min(portal_host.size(), portal_host.find("://") + 3));
    portal_host = portal_host.substr(0, portal_host.find('/'));
    data()["BackTo"] =
        BackToResults(get_string("from"), header("Referer"), {header("Host"), portal_host});
    data()["Canonical"] = portal + models::DetailsPath(kind.word, id);
    data()["Mine"] = co_await OwnWorkspacePaths(*this, services());
    data()["Word"] = kind.word;
    data()["Here"] = models::DetailsPath(kind.word, id);
    set_template("details.tpl");
  } else if (fetched.err.NotFound()) {
    show_failure(404, N_("Resource not found"), NotFoundMessage(kind.word));
  } else {
    ShowCatalogUnavailable(*this, fetched.err);
  }
}

asio::awaitable<void> DetailsController::SubmitToWorkspace(const models::ResourceKind& kind,
                                                           std::string id) {
  const std::string& word = kind.word;
  // Every add reaches the catalog's own workspace, which other systems read.
  auto added = co_await services().Catalog->WorkspaceApi.WorkspaceControllerAddModelToWorkspace(
      CatalogContext(), id, word);
  if (added.err) services().CatalogWarnings.warn(added.err.Error(), request_id());
  // A signed-in user's add is theirs: it succeeds when their workspace keeps it.
  std::optional<store::workspace_add> own;
  if (auto account = SignedInAccount(*this, services().Site)) {
    auto* work = StoreOf(*this, services());
    if (!work) co_return;
    auto kept = co_await work->add_item(*account, *store::item_kind_named(word), id);
    if (StoreCallFailed(*this, services(), kept)) co_return;
    own = *kept;
  }
  const bool failed = !own && added.err;
  const char* said = !own                                  ? N_("Added to the shared workspace")
                     : *own == store::workspace_add::added ? N_("Added to your workspace")
                                                           : N_("Already in your workspace");
  std::string name = get_string("name");
  if (name.empty()) name = Language().T(N_("this resource"));
  // A form on a result page says where it came from; the browser goes back there, to the hit
  // it added, and is told what happened.
  const std::string return_to = get_string("return_to");
  if (return_to.empty()) {
    if (failed) {
      show_failure(502, N_("Not added to your workspace"), kNotAdded);
      co_return;
    }
    // A visitor's add makes no session: the shared workspace page shows what it added.
    if (own) LeaveNotice(*this, {false, said, std::move(name), models::DetailsPath(word, id)});
    // See other: the browser shows the workspace with a GET, and a reload does not post again.
    redirect("/workspace", 303);
    co_return;
  }
  if (failed)
    LeaveNotice(*this, {true, kNotAdded, "", ""});
  else
    LeaveNotice(*this, {false, said, std::move(name), models::DetailsPath(word, id)});
  redirect(BackToHit(return_to, word, id), 303);
}

std::vector<platform::web::declared_route<DetailsController>> DetailsController::Declarations() {
  std::vector<platform::web::declared_route<DetailsController>> routes;
  AddRecordRoutes(routes, "SubmitToWorkspace", {"POST"}, &DetailsController::SubmitToWorkspace,
                  {.refuse_cross_site = true});
  AddRecordRoutes(routes, "GetElementInfo", {"GET"}, &DetailsController::GetElementInfo);
  return routes;
}

}  // namespace controllers
