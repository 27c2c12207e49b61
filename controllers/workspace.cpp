/*
 * Shows a workspace as groups of catalog records and handles the forms that remove one item or
 * clear the whole. GetWorkspace branches on sign-in: an account's item IDs come from the work
 * store, a visitor's from the catalog, and both pass through FetchWorkspaceRecords and GroupValues
 * into the same template. The two changing forms need an account, change the store, leave a notice
 * and redirect with 303, which makes the browser follow with a GET. A null store or a failed store
 * call ends the handler at once, the answer being left to the helper that reported it.
 */
#include "controllers/workspace.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "api-client/zu-catalog/api_workspace.hpp"
#include "api-client/zu-catalog/client.hpp"
#include "controllers/back_to_results.hpp"
#include "controllers/catalog_failure.hpp"
#include "controllers/confirmation.hpp"
#include "controllers/notice.hpp"
#include "controllers/own_work.hpp"
#include "controllers/workspace_records.hpp"
#include "models/resource_kinds.hpp"
#include "portal/record_values.hpp"
#include "store/work_store.hpp"

namespace controllers {

namespace {

using platform::i18n::N_;

// The page's groups: each kind's entries, a record or, when the catalog holds it no more (or
// did not answer), the ID alone. The kind of the ID list, not the record type the catalog
// answers with, names the group: datacenters and storage offers arrive as computing records.
platform::tmpl::list GroupValues(std::vector<WorkspaceRecords> fetched, std::size_t& total) {
  // The sizes are added to total, not assigned, so the caller starts it at 0: groups of 2 and 3
  // entries leave 5. Entries without a record count too.
  platform::tmpl::list groups;
  for (auto& group : fetched) {
    platform::tmpl::list entries;
    for (auto& entry : group.entries) {
      // Unloaded repeats the group's failure on each entry, so an entry without a Record can be
      // told apart: true means the call failed, false that the catalog answered without this ID.
      platform::tmpl::map value{{"ID", entry.id}, {"Unloaded", group.failed}};
      if (entry.record) value["Record"] = portal::RecordValue(std::move(*entry.record));
      entries.push_back(std::move(value));
    }
    total += entries.size();
    // Braced initialisers run left to right, so Count reads the size before Entries moves the list
    // away; with the two swapped it would be read from a moved-from list.
    groups.push_back(platform::tmpl::map{{"Word", group.kind->word},
                                         {"Singular", group.kind->singular},
                                         {"Plural", group.kind->plural},
                                         {"Count", entries.size()},
                                         {"Entries", std::move(entries)}});
  }
  return groups;
}

// The signed-in account whose workspace a form changes, or nullopt after answering 403: the
// shared workspace is not changed through these forms.
std::optional<store::account_key> OwnWorkspaceAccount(platform::web::controller& c,
                                                      const models::PortalSettings& site) {
  auto account = SignedInAccount(c, site);
  if (!account)
    c.show_failure(403, N_("Sign in first"),
                   N_("Only your own workspace can be changed here: sign in to keep one."));
  return account;
}

}  // namespace

asio::awaitable<void> WorkspaceController::GetWorkspace() {
  data()["Notice"] = TakeNotice(*this);
  // The account lives in this coroutine's frame, which stays suspended until ShowOwn ends, so
  // ShowOwn may hold it by reference across its own waits.
  if (auto account = SignedInAccount(*this, services().Site))
    co_await ShowOwn(*account);
  else
    co_await ShowShared();
}

asio::awaitable<void> WorkspaceController::ShowOwn(const store::account_key& account) {
  auto* work = StoreOf(*this, services());
  if (!work) co_return;
  auto items = co_await work->list_workspace(account);
  if (StoreCallFailed(*this, services(), items)) co_return;
  std::size_t total = 0;
  // A named argument: a coroutine argument built in place is destroyed twice (GCC 12).
  const WorkspaceFetch fetch{*services().Catalog, CatalogContext(), services().CatalogWarnings,
                             request_id()};
  // Matching by ID keeps an entry for each item the user collected, even one the catalog has no
  // record for. GroupValues fills total while this statement runs, so Total can be set only after
  // it.
  data()["Groups"] =
      GroupValues(co_await FetchWorkspaceRecords(fetch, OwnWorkspaceIds(std::move(*items)),
                                                 RecordsBy::matched_ids),
                  total);
  data()["Total"] = total;
  // Set on this path alone; for the shared workspace the template finds no Own value.
  data()["Own"] = true;
  set_template("workspace.tpl");
}

asio::awaitable<void> WorkspaceController::ShowShared() {
  auto& api = *services().Catalog;
  // This first call yields the IDs. Without them there is nothing to list, so its failure takes
  // the whole page, unlike a failure in the calls per kind further down.
  auto workspace = co_await api.WorkspaceApi.WorkspaceControllerGetWorkspace(CatalogContext());
  if (workspace.err) {
    services().CatalogWarnings.warn(workspace.err.Error(), request_id());
    ShowCatalogUnavailable(*this, workspace.err);
    co_return;
  }
  // A group whose call fails costs a warning, not the page.
  const WorkspaceFetch fetch{*services().Catalog, CatalogContext(), services().CatalogWarnings,
                             request_id()};
  auto fetched = co_await FetchWorkspaceRecords(fetch, SharedWorkspaceIds(workspace.value),
                                                RecordsBy::as_answered);
  // With as_answered a group holds just the records that came back, so a kind that was asked for
  // and answered with none would otherwise appear as a group with a count of 0.
  std::erase_if(fetched, [](const WorkspaceRecords& g) { return g.entries.empty(); });
  std::size_t total = 0;
  data()["Groups"] = GroupValues(std::move(fetched), total);
  data()["Total"] = total;
  set_template("workspace.tpl");
}

asio::awaitable<void> WorkspaceController::RemoveItem() {
  auto account = OwnWorkspaceAccount(*this, services().Site);
  if (!account) co_return;
  // Both fields come from the form and may be missing or unknown. They are checked before the
  // store is asked for, so a malformed form gets its 400 even when there is no store.
  const auto kind = store::item_kind_named(get_string("kind"));
  const std::string id = get_string("id");
  if (!kind || id.empty()) {
    show_failure(400, N_("Not removed"), N_("The form named no item of your workspace."));
    co_return;
  }
  auto* work = StoreOf(*this, services());
  if (!work) co_return;
  auto removed = co_await work->remove_item(*account, *kind, id);
  // An item that is already gone is not a failure: sending the same form twice, or from two tabs,
  // ends in the notice "It was not in your workspace" and the usual redirect. Other errors show
  // the store failure and leave no notice.
  if (!removed && removed.error().kind != store::error_kind::not_found) {
    ShowStoreFailure(*this, services(), removed.error());
    co_return;
  }
  NoteStoreOutcome(services(), nullptr);
  LeaveNotice(
      *this,
      {false, removed ? N_("Removed from your workspace") : N_("It was not in your workspace"),
       get_string("name"), models::DetailsPath(store::kind_word(*kind), id)});
  redirect(BackToHit(get_string("return_to"), store::kind_word(*kind), id), 303);
}

asio::awaitable<void> WorkspaceController::Clear() {
  auto account = OwnWorkspaceAccount(*this, services().Site);
  if (!account) co_return;
  // The first POST changes nothing and answers with the question, whose form posts to this same
  // route again; the store is reached only once Confirmed holds. The texts are translated here
  // with Language().T, whereas notices and failures are handed over as marked strings.
  if (!Confirmed(*this)) {
    const pages::PageLanguage& language = Language();
    AskToConfirm(*this, {language.T(N_("Clear your workspace?")),
                         language.T(N_("Every resource you collected will be removed from your "
                                       "workspace. The catalog's records stay as they are.")),
                         "/workspace/clear",
                         {},
                         language.T(N_("Clear the workspace")),
                         "/workspace"});
    co_return;
  }
  auto* work = StoreOf(*this, services());
  if (!work) co_return;
  auto cleared = co_await work->clear_workspace(*account);
  if (StoreCallFailed(*this, services(), cleared)) co_return;
  LeaveNotice(*this, {false, N_("Cleared your workspace"), "", ""});
  redirect("/workspace", 303);
}

std::vector<platform::web::declared_route<WorkspaceController>>
WorkspaceController::Declarations() {
  // Both routes that change the workspace take POST only and refuse cross-site requests, so
  // another site's page cannot submit them for a signed-in user. A new route that changes
  // something needs the same option.
  return {{"GetWorkspace", "/", {"GET"}, &WorkspaceController::GetWorkspace},
          {"RemoveItem",
           "/remove",
           {"POST"},
           &WorkspaceController::RemoveItem,
           {.refuse_cross_site = true}},
          {"Clear", "/clear", {"POST"}, &WorkspaceController::Clear, {.refuse_cross_site = true}}};
}

}  // namespace controllers
