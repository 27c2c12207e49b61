/*
 * Serves a user's own workspace and workflows as JSON, and the catalog's shared workspace to
 * visitors who are not signed in. Each action settles who is asking, then gets the store, then
 * makes its call, and returns at the first of these that fails. Store and Failed write the error
 * answer themselves, so after a null or a true the caller must only return. All answers carry
 * Vary: Cookie, since the same address gives different data to different sessions.
 */
#include "controllers/api_own_work.hpp"

#include <utility>

#include "api-client/zu-catalog/api_workspace.hpp"
#include "controllers/api_problem.hpp"
#include "controllers/own_work.hpp"
#include "controllers/workspace_records.hpp"
#include "store/export_json.hpp"
#include "store/work_store.hpp"

namespace controllers {

namespace json = boost::json;

namespace {

constexpr std::string_view kCatalogSilent =
    "The catalog could not be reached or did not answer properly.";
constexpr std::string_view kSignInFirst = "Sign in to read your own workflows.";

}  // namespace

void OwnWorkApiController::Answer(const json::value& body, bool shared) {
  // The answer differs by the browser's session.
  set_header("Vary", "Cookie");
  // Only the shared workspace is marked as readable by anyone; data from an account is marked as
  // the account's.
  AnswerApiData(*this, body, shared ? ApiReaders::anyone : ApiReaders::account);
}

void OwnWorkApiController::Fail(unsigned status, std::string_view message) {
  set_header("Vary", "Cookie");
  // The session is looked up again here because errors are raised both with and without an
  // account, and a signed-in user's error is marked as theirs.
  AnswerApiProblem(
      *this, status, message,
      SignedInAccount(*this, services().Site) ? ApiReaders::account : ApiReaders::anyone);
}

// Null means that the 503 has already been written.
store::work_store* OwnWorkApiController::Store() {
  if (!services().Store)
    Fail(503, "This portal keeps no workspaces or workflows of its own users.");
  return services().Store.get();
}

template <class T>
bool OwnWorkApiController::Failed(const store::result<T>& answered) {
  // Reports every outcome, successes too, before deciding, so each store call of this controller
  // has to pass through here once. The message is in the source language, whatever language the
  // user reads the pages in.
  NoteStoreOutcome(services(), answered ? nullptr : &answered.error());
  if (answered) return false;
  const StoreFailure failure =
      DescribeStoreError(answered.error(), services().Site, pages::SourceLanguage());
  Fail(failure.status, failure.message);
  return true;
}

asio::awaitable<void> OwnWorkApiController::GetWorkspace() {
  auto account = SignedInAccount(*this, services().Site);
  std::vector<WorkspaceKindIds> ids;
  // Both branches end in the same list of IDs by kind, so fetching and writing the records is
  // common to them. A visitor's request does not touch the store and works on a portal without
  // one.
  if (account) {
    auto* work = Store();
    if (!work) co_return;
    auto items = co_await work->list_workspace(*account);
    if (Failed(items)) co_return;
    ids = OwnWorkspaceIds(std::move(*items));
  } else {
    auto shared =
        co_await services().Catalog->WorkspaceApi.WorkspaceControllerGetWorkspace(CatalogContext());
    if (shared.err) {
      services().CatalogWarnings.warn(shared.err.Error(), request_id());
      Fail(shared.err.TimedOut() ? 504 : 502, kCatalogSilent);
      co_return;
    }
    ids = SharedWorkspaceIds(shared.value);
  }
  json::object answer{{"shared", !account}};
  // Every kind gets its list up front, so an empty workspace still answers with all the keys, each
  // holding an empty array.
  for (const auto& kind : models::ResourceKinds()) answer[kind.word].emplace_array();
  // A group that fails fails the answer: a program cannot tell a list cut short from a whole.
  const WorkspaceFetch fetch{*services().Catalog, CatalogContext(), services().CatalogWarnings,
                             request_id()};
  for (auto& group :
       co_await FetchWorkspaceRecords(fetch, std::move(ids), RecordsBy::as_answered)) {
    // Records already gathered from earlier groups are dropped with the answer.
    if (group.failed) {
      Fail(group.timed_out ? 504 : 502, kCatalogSilent);
      co_return;
    }
    auto& records = answer[group.kind->word].as_array();
    // An entry without a record is left out without an error: five IDs of which one has no record
    // give a list of four.
    for (const auto& entry : group.entries)
      if (entry.record) records.push_back(models::RecordJSON(*entry.record));
  }
  Answer(answer, !account);
}

asio::awaitable<void> OwnWorkApiController::ListWorkflows() {
  auto account = SignedInAccount(*this, services().Site);
  // Checked before the store, so a visitor gets 401 even where the portal keeps no workflows.
  if (!account) {
    Fail(401, kSignInFirst);
    co_return;
  }
  auto* work = Store();
  if (!work) co_return;
  auto listed = co_await work->list_workflows(*account);
  if (Failed(listed)) co_return;
  json::array workflows;
  for (const auto& w : *listed) workflows.push_back(store::summary_json(w));
  Answer(json::object{{"workflows", std::move(workflows)}}, false);
}

asio::awaitable<void> OwnWorkApiController::GetWorkflow(std::string id) {
  auto account = SignedInAccount(*this, services().Site);
  if (!account) {
    Fail(401, kSignInFirst);
    co_return;
  }
  // An ID that is no number cannot name a workflow, so it gets 404 without a call to the database.
  const auto number = NumberParameter(id);
  if (!number) {
    Fail(404, "No such workflow.");
    co_return;
  }
  auto* work = Store();
  if (!work) co_return;
  auto detail = co_await work->get_workflow(*account, *number);
  if (Failed(detail)) co_return;
  // The workflow's own fields come from the same function as in the list, so a program reads them
  // alike in both answers; the versions are added beside them.
  json::object answer = store::summary_json(detail->summary);
  json::array versions;
  for (const auto& v : detail->versions) versions.push_back(store::version_json(v));
  answer["versions"] = std::move(versions);
  Answer(answer, false);
}

std::vector<platform::web::declared_route<OwnWorkApiController>>
OwnWorkApiController::Declarations() {
  using C = OwnWorkApiController;
  // Other methods on these paths have no row here. ApiController::Unknown answers them with 405 as
  // long as its NamesResource knows the paths.
  return {{"GetWorkspace", "/workspace", {"GET", "HEAD"}, &C::GetWorkspace},
          {"ListWorkflows", "/workflows", {"GET", "HEAD"}, &C::ListWorkflows},
          {"GetWorkflow", "/workflows/:id", {"GET", "HEAD"}, &C::GetWorkflow}};
}

}  // namespace controllers
