// What the pages of users' own work share: who is signed in, as the store names accounts, and
// how a failed store call is answered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pages/page_language.hpp"
#include "platform/web/controller.hpp"
#include "portal/services.hpp"
#include "store/records.hpp"
#include "store/result.hpp"

namespace controllers {

namespace asio = boost::asio;

// The signed-in browser's account: the issuer and subject its sign-in gave (the address can
// change, they do not); nullopt for a visitor. Never creates a session.
std::optional<store::account_key> SignedInAccount(platform::web::controller& c,
                                                  const models::PortalSettings& site);

// The signed-in account, or nullopt after sending a visitor to sign in and come back to next.
std::optional<store::account_key> SignedInOrToLogin(platform::web::controller& c,
                                                    const models::PortalSettings& site,
                                                    std::string_view next);

// Records the account the browser has just signed in with. A database that does not answer
// costs a warning, not the sign-in: the account is made by its first save as well.
asio::awaitable<void> RecordSignIn(platform::web::controller& c, portal::Services& services);

// The store, or null after answering 503: the portal was built without one.
store::work_store* StoreOf(platform::web::controller& c, portal::Services& services);

// A workflow or version number of a form or query: digits only, 1 or more.
std::optional<std::int64_t> NumberParameter(std::string_view text);

// When a workflow or version was saved, as the pages' dateTime takes it: seconds since 1970.
std::int64_t UnixSeconds(store::time_point when);

struct StoreFailure {
  unsigned status;
  std::string title;
  std::string message;  // for the user: what happened and what to do
};

// What a page answers for a store error, in language: unavailable 503, conflict 409, a limit
// 409 naming it, not found 404, read-only or full 503, invalid 400.
StoreFailure DescribeStoreError(const store::error& e, const models::PortalSettings& site,
                                const pages::PageLanguage& language);

// Notes a store call's outcome: an unavailable database is warned about once a minute at
// most (services.StoreWarning), an answer ends the fault.
void NoteStoreOutcome(portal::Services& services, const store::error* failed);

// The details paths of the signed-in user's workspace items, each mapped to true: what the
// results and record pages mark as in the workspace. Empty for a visitor, and when the
// database does not answer (the page shows without the marks).
asio::awaitable<platform::tmpl::map> OwnWorkspacePaths(platform::web::controller& c,
                                                       portal::Services& services);

// The failure page for a failed store call, after NoteStoreOutcome.
void ShowStoreFailure(platform::web::controller& c, portal::Services& services,
                      const store::error& e);

// Whether a store call failed, then answered with the failure page; either way its outcome
// is noted (NoteStoreOutcome).
template <class T>
bool StoreCallFailed(platform::web::controller& c, portal::Services& services,
                     const store::result<T>& answered) {
  if (!answered) {
    ShowStoreFailure(c, services, answered.error());
    return true;
  }
  NoteStoreOutcome(services, nullptr);
  return false;
}

}  // namespace controllers
