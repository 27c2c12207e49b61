/*
 * Gives signed-in users the counts of their own work, a download of it as one JSON file, and its
 * deletion followed by signing out. Prepare has to run before either action, since it fills
 * account_, the key both pass to the store. The store's not_found is no failure here: it means
 * that nothing is kept of the account yet, so the download is nearly empty and the deletion is
 * already done.
 */
#include "controllers/account_data.hpp"

#include <boost/json/serialize.hpp>

#include "controllers/confirmation.hpp"
#include "controllers/oidc.hpp"
#include "controllers/own_work.hpp"
#include "store/export_json.hpp"
#include "store/work_store.hpp"

namespace controllers {

using platform::i18n::N_;

asio::awaitable<platform::tmpl::map> OwnWorkCounts(platform::web::controller& c,
                                                   portal::Services& services) {
  auto account = SignedInAccount(c, services.Site);
  // Without an account or a store there was no call, so no outcome is noted; after a call, success
  // is noted as well as failure.
  if (!account || !services.Store) co_return platform::tmpl::map{{"Unavailable", true}};
  auto counts = co_await services.Store->counts(*account);
  NoteStoreOutcome(services, counts ? nullptr : &counts.error());
  if (!counts) co_return platform::tmpl::map{{"Unavailable", true}};
  co_return platform::tmpl::map{{"Workspace", counts->workspace_items},
                                {"Workflows", counts->workflows}};
}

asio::awaitable<void> AccountDataController::Prepare() {
  if (auto account = SignedInOrToLogin(*this, services().Site, "/user"))
    account_ = std::move(*account);
  co_return;
}

asio::awaitable<void> AccountDataController::Download() {
  auto* work = StoreOf(*this, services());
  if (!work) co_return;
  auto all = co_await work->export_account(account_);
  // This must come before StoreCallFailed, which would otherwise take not_found for a failed call.
  // The replacement has the account's key, the login from the session and empty lists.
  if (!all && all.error().kind == store::error_kind::not_found) {
    // Nothing kept yet: the file still says whose it is.
    all = store::account_export{{0, account_, session().get("login").value_or(""), {}}, {}, {}};
  }
  if (StoreCallFailed(*this, services(), all)) co_return;
  // Set only once the export is at hand, so a failure is not sent as a download. no-store keeps
  // this personal file out of caches.
  set_header("Cache-Control", "no-store");
  set_header("Content-Disposition", "attachment; filename=\"zuscout-my-data.json\"");
  write_body(boost::json::serialize(store::export_json(*all)), "application/json");
}

asio::awaitable<void> AccountDataController::DeleteAll() {
  // An unconfirmed request only shows the question and deletes nothing. The question names
  // /user/delete, this same action, which then runs again from the top with the confirmation.
  if (!Confirmed(*this)) {
    const pages::PageLanguage& language = Language();
    AskToConfirm(*this, {language.T(N_("Delete your data?")),
                         language.T(N_("Your workspace and every workflow with all its versions "
                                       "will be deleted from the portal, and you will be signed "
                                       "out. This cannot be undone: download your data first to "
                                       "keep a copy.")),
                         "/user/delete",
                         {},
                         language.T(N_("Delete my data and sign out")),
                         "/user"});
    co_return;
  }
  auto* work = StoreOf(*this, services());
  if (!work) co_return;
  auto deleted = co_await work->delete_account(account_);
  // Sending the form twice, or deleting an account with nothing kept, still ends in signing out.
  // Any other error returns before that, and the user stays signed in.
  if (!deleted && deleted.error().kind != store::error_kind::not_found) {
    ShowStoreFailure(*this, services(), deleted.error());
    co_return;
  }
  // Noted as a success even after not_found, because the database did answer.
  NoteStoreOutcome(services(), nullptr);
  SignOut(*this, services());
}

std::vector<platform::web::declared_route<AccountDataController>>
AccountDataController::Declarations() {
  using C = AccountDataController;
  // Deletion takes POST alone, so following a link cannot start it, and requests from other sites
  // are refused.
  return {{"Download", "/data", {"GET"}, &C::Download},
          {"DeleteAll", "/delete", {"POST"}, &C::DeleteAll, {.refuse_cross_site = true}}};
}

}  // namespace controllers
