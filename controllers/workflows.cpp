/*
 * Serves the pages and form actions for a signed-in user's workflows. Prepare fills account_,
 * which the handlers pass to the store, so it has to run before them. Handlers that take an id get
 * the store through WorkflowStore and stop when it returns null; each store result then goes
 * through StoreCallFailed before it is used. Successful changes end in a 303 redirect, and except
 * for Create they leave a notice that List or History takes when it next renders.
 */
#include "controllers/workflows.hpp"

#include <string>
#include <utility>

#include "controllers/confirmation.hpp"
#include "controllers/notice.hpp"
#include "controllers/own_work.hpp"
#include "pages/page_language.hpp"
#include "platform/web/local_path.hpp"
#include "store/work_store.hpp"

namespace controllers {

namespace {

using platform::i18n::N_;

// What the editor writes for a diagram without boxes.
constexpr const char* kEmptyGraph =
    "<mxGraphModel><root><mxCell id=\"0\"/><mxCell id=\"1\" parent=\"0\"/></root></mxGraphModel>";

// The query is already open, so callers extend it with "&": for workflow 7, History builds
// "/workflow?workflow=7&version=3".
std::string EditorPath(std::int64_t id) { return "/workflow?workflow=" + std::to_string(id); }
std::string HistoryPath(std::int64_t id) { return "/workflows/" + std::to_string(id); }

// List and History both hand this map to their templates, so a key renamed here must be renamed in
// both.
platform::tmpl::map SummaryValue(const store::workflow_summary& w) {
  return {{"ID", w.id},
          {"Name", w.name},
          {"Saved", UnixSeconds(w.saved)},
          {"Boxes", w.boxes},
          {"Version", w.current_version},
          {"Editor", EditorPath(w.id)},
          {"History", HistoryPath(w.id)}};
}

}  // namespace

// account_ is assigned only when an account comes back. Nothing here waits; the co_return is what
// makes the function a coroutine.
asio::awaitable<void> WorkflowsController::Prepare() {
  if (auto account = SignedInOrToLogin(*this, services().Site, "/workflows"))
    account_ = std::move(*account);
  co_return;
}

// number is written only when id parses, and callers use it only after a non-null result. An id
// that does not parse is answered with 404 before the store is asked for.
store::work_store* WorkflowsController::WorkflowStore(std::string_view id, std::int64_t& number) {
  const auto parsed = NumberParameter(id);
  if (!parsed) {
    show_failure(404, N_("Not found"), N_("Your account keeps no workflow of that number."));
    return nullptr;
  }
  number = *parsed;
  return StoreOf(*this, services());
}

asio::awaitable<void> WorkflowsController::List() {
  auto* work = StoreOf(*this, services());
  if (!work) co_return;
  auto listed = co_await work->list_workflows(account_);
  // Has to come before *listed, which holds a list only when the call succeeded.
  if (StoreCallFailed(*this, services(), listed)) co_return;
  platform::tmpl::list workflows;
  for (const auto& w : *listed) workflows.push_back(SummaryValue(w));
  data()["Workflows"] = std::move(workflows);
  data()["Notice"] = TakeNotice(*this);
  set_template("workflows.tpl");
}

asio::awaitable<void> WorkflowsController::Create() {
  auto* work = StoreOf(*this, services());
  if (!work) co_return;
  std::string name = get_string("name");
  if (name.empty()) name = Language().T(N_("Untitled"));
  // The count of 0 matches what BoxCount would give for kEmptyGraph: neither of its two cells has
  // an rType.
  auto made = co_await work->create_workflow(account_, std::move(name), kEmptyGraph, 0);
  if (StoreCallFailed(*this, services(), made)) co_return;
  // A 303 makes the browser fetch the editor with GET, so reloading that page does not post the
  // form again and create a second workflow.
  redirect(EditorPath(made->id), 303);
}

asio::awaitable<void> WorkflowsController::History(std::string id) {
  std::int64_t number = 0;
  auto* work = WorkflowStore(id, number);
  if (!work) co_return;
  auto detail = co_await work->get_workflow(account_, number);
  if (StoreCallFailed(*this, services(), detail)) co_return;
  platform::tmpl::list versions;
  // Current is true for the version whose number equals the summary's: with versions 1 to 3 and
  // current_version 3, only the third is marked.
  for (const auto& v : detail->versions) {
    const std::string open = EditorPath(number) + "&version=" + std::to_string(v.number);
    versions.push_back(platform::tmpl::map{{"Number", v.number},
                                           {"Saved", UnixSeconds(v.saved)},
                                           {"Boxes", v.boxes},
                                           {"Current", v.number == detail->summary.current_version},
                                           {"Open", open}});
  }
  data()["Workflow"] = SummaryValue(detail->summary);
  data()["Versions"] = std::move(versions);
  data()["Notice"] = TakeNotice(*this);
  set_template("workflow_history.tpl");
}

asio::awaitable<void> WorkflowsController::Rename(std::string id) {
  std::int64_t number = 0;
  auto* work = WorkflowStore(id, number);
  if (!work) co_return;
  // The name goes to the store as typed; unlike in Create, an empty one is not replaced by
  // "Untitled".
  auto renamed = co_await work->rename_workflow(account_, number, get_string("name"));
  if (StoreCallFailed(*this, services(), renamed)) co_return;
  LeaveNotice(*this, {false, N_("Renamed the workflow"), "", ""});
  // return_to comes from the request, so it is followed only when is_local_path accepts it;
  // otherwise the form could send the browser to another site. The fallback is the list.
  const std::string return_to = get_string("return_to");
  redirect(platform::web::is_local_path(return_to) ? platform::web::location_escape(return_to)
                                                   : "/workflows",
           303);
}

asio::awaitable<void> WorkflowsController::Duplicate(std::string id) {
  std::int64_t number = 0;
  auto* work = WorkflowStore(id, number);
  if (!work) co_return;
  // Read first because the copy's name is built from the original's: "Draft" becomes "Copy of
  // Draft" in English. A workflow that cannot be read ends the request before anything is copied.
  auto detail = co_await work->get_workflow(account_, number);
  if (StoreCallFailed(*this, services(), detail)) co_return;
  auto copy = co_await work->duplicate_workflow(
      account_, number, pages::Fill(Language().T(N_("Copy of %s")), "%s", detail->summary.name));
  if (StoreCallFailed(*this, services(), copy)) co_return;
  // Name and link come from the store's answer, so the notice describes the copy as it was kept.
  LeaveNotice(*this, {false, N_("Made a copy"), copy->name, EditorPath(copy->id)});
  redirect("/workflows", 303);
}

// Runs in two passes. A post without confirmation changes nothing: it looks up the name and asks,
// giving this same route as the address to post to. The confirmed post skips the lookup and
// deletes.
asio::awaitable<void> WorkflowsController::DeleteWorkflow(std::string id) {
  std::int64_t number = 0;
  auto* work = WorkflowStore(id, number);
  if (!work) co_return;
  if (!Confirmed(*this)) {
    auto detail = co_await work->get_workflow(account_, number);
    if (StoreCallFailed(*this, services(), detail)) co_return;
    const pages::PageLanguage& language = Language();
    AskToConfirm(*this, {pages::Fill(language.T(N_("Delete “%s”?")), "%s", detail->summary.name),
                         language.T(N_("The workflow and every version it keeps will be deleted. "
                                       "This cannot be undone; export it from the editor first to "
                                       "keep a copy.")),
                         HistoryPath(number) + "/delete",
                         {},
                         language.T(N_("Delete the workflow")),
                         "/workflows"});
    co_return;
  }
  auto deleted = co_await work->delete_workflow(account_, number);
  if (StoreCallFailed(*this, services(), deleted)) co_return;
  LeaveNotice(*this, {false, N_("Deleted the workflow"), "", ""});
  redirect("/workflows", 303);
}

asio::awaitable<void> WorkflowsController::Revert(std::string id) {
  // The version is checked before the id, so a form with neither usable gets this 400, not the 404
  // of WorkflowStore.
  const auto version = NumberParameter(get_string("version"));
  if (!version) {
    show_failure(400, N_("Not reverted"), N_("The form named no version to go back to."));
    co_return;
  }
  std::int64_t number = 0;
  auto* work = WorkflowStore(id, number);
  if (!work) co_return;
  // Reverting moves current_version to a version that holds the old graph, so *version and
  // reverted->current_version are different numbers in the notice below.
  auto reverted = co_await work->revert_workflow(account_, number, *version);
  if (StoreCallFailed(*this, services(), reverted)) co_return;
  // Shown on the next page, translated now: the notice keeps the text, not its numbers.
  const pages::PageLanguage& language = Language();
  // The inner Fill takes the first %s and the outer one the %s that is left: going back to version
  // 2 as version 5 reads "Version 5 now holds the graph of version 2". A translation must
  // therefore name the new version first.
  LeaveNotice(
      *this,
      {false,
       pages::Fill(pages::Fill(language.T(N_("Version %s now holds the graph of version %s")), "%s",
                               language.Numbers().integer(reverted->current_version)),
                   "%s", language.Numbers().integer(*version)),
       "", ""});
  redirect(HistoryPath(number), 303);
}

// Paths here are relative to the controller's own prefix. They have to agree with HistoryPath, and
// "/:id/delete" also with the address DeleteWorkflow gives its confirmation form.
std::vector<platform::web::declared_route<WorkflowsController>>
WorkflowsController::Declarations() {
  // Each POST route carries this policy, since it acts with the visitor's sign-in and a form on
  // another site could otherwise trigger it. A new route that changes something needs it too; the
  // GET routes keep the default.
  const platform::web::route_policy changes{.refuse_cross_site = true};
  using C = WorkflowsController;
  return {{"List", "/", {"GET"}, &C::List},
          {"Create", "/", {"POST"}, &C::Create, changes},
          {"History", "/:id", {"GET"}, &C::History},
          {"Rename", "/:id/rename", {"POST"}, &C::Rename, changes},
          {"Duplicate", "/:id/duplicate", {"POST"}, &C::Duplicate, changes},
          {"DeleteWorkflow", "/:id/delete", {"POST"}, &C::DeleteWorkflow, changes},
          {"Revert", "/:id/revert", {"POST"}, &C::Revert, changes}};
}

}  // namespace controllers
