/*
 * Turns the session's sign-in values into the account key that store calls take, and turns the
 * outcome of those calls into log warnings and failure pages. A handler typically gets its account
 * from SignedInAccount or SignedInOrToLogin and its store from StoreOf, and stops when either
 * comes back empty, since the response is then already set by the latter two. Failures pass
 * through ShowStoreFailure, which notes the outcome before DescribeStoreError words it. The
 * warning state in services is shared by all these calls, so successes have to be noted as well as
 * failures.
 */
#include "controllers/own_work.hpp"

#include <charconv>
#include <chrono>

#include "controllers/page_language_of.hpp"
#include "models/config.hpp"
#include "models/resource_kinds.hpp"
#include "platform/log/log.hpp"
#include "platform/web/session.hpp"
#include "store/work_store.hpp"

namespace controllers {

namespace {

using platform::i18n::N_;

// Sessions signed in before the issuer was kept name the provider the settings name, the one
// that signed them in.
std::optional<store::account_key> AccountOf(platform::web::session* session,
                                            const models::PortalSettings& site) {
  if (!session) return std::nullopt;
  std::string login = session->get("login").value_or("");
  std::string subject = session->get("subject").value_or("");
  // The login is not part of the key, yet a session without one counts as a visitor: a sign-in
  // whose token carried no e-mail claim stores an empty login and so gets no account here.
  if (login.empty() || subject.empty()) return std::nullopt;
  std::string issuer = session->get("issuer").value_or("");
  if (issuer.empty()) issuer = models::IssuerOrigin(site) + "/dex";
  return store::account_key{std::move(issuer), std::move(subject)};
}

}  // namespace

std::optional<store::account_key> SignedInAccount(platform::web::controller& c,
                                                  const models::PortalSettings& site) {
  // A request without an open session yields a null pointer, which AccountOf answers with nullopt.
  return AccountOf(c.opened_session(), site);
}

// On nullopt the redirect is already set, so the caller must return without writing another
// answer.
std::optional<store::account_key> SignedInOrToLogin(platform::web::controller& c,
                                                    const models::PortalSettings& site,
                                                    std::string_view next) {
  auto account = SignedInAccount(c, site);
  if (!account) c.redirect("/login?next=" + std::string(next), 302);
  return account;
}

asio::awaitable<void> RecordSignIn(platform::web::controller& c, portal::Services& services) {
  // The session the sign-in has just written, which the request did not bring.
  auto account = AccountOf(&c.session(), services.Site);
  // A portal without a store still signs people in; there is just nothing to record.
  if (!account || !services.Store) co_return;
  auto recorded = co_await services.Store->sign_in(*account, c.session().get("login").value_or(""));
  NoteStoreOutcome(services, recorded ? nullptr : &recorded.error());
}

// The pointer stays owned by services. On null the 503 page is already shown, so the caller just
// returns.
store::work_store* StoreOf(platform::web::controller& c, portal::Services& services) {
  if (!services.Store) {
    c.show_failure(503, N_("Not available"),
                   N_("This portal keeps no workspaces or workflows of its own users."));
  }
  return services.Store.get();
}

// Leading zeros pass, so "007" gives 7; "0", "-3", "+3", "12a" and the empty string give nullopt.
std::optional<std::int64_t> NumberParameter(std::string_view text) {
  std::int64_t n = 0;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first character that is no digit, so "12a" parses as 12 with end short
  // of the text's end; comparing end refuses it. A number past the 64-bit range, such as
  // 9223372036854775808, sets failed. The empty test must stay before front(), which needs a
  // character.
  if (failed != std::errc() || end != text.data() + text.size() || text.empty() ||
      text.front() == '-' || n < 1)
    return std::nullopt;
  return n;
}

// The cast drops the fraction towards zero: 1.9 seconds after the epoch gives 1.
std::int64_t UnixSeconds(store::time_point when) {
  return std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
}

// Texts are translated here, not left as message ids, because some have numbers filled in. The
// switch has no default: a kind that returns nothing inside it gets the 503 at the end.
StoreFailure DescribeStoreError(const store::error& e, const models::PortalSettings& site,
                                const pages::PageLanguage& language) {
  using enum store::error_kind;
  // Writes numbers the way the page's language does, for the version as well as the limits.
  const auto number = [&language](std::int64_t n) { return language.Numbers().integer(n); };
  switch (e.kind) {
    case conflict:
      return {409, language.T(N_("Saved elsewhere first")),
              pages::Fill(language.T(N_("This workflow was saved again since you opened it "
                                        "(version %s is the current one).")),
                          "%s", number(e.current_version))};
    case limit: {
      // The count is used twice: as a plain number it picks the plural form, then as formatted
      // text it replaces %d. With a limit of 1, English takes the "1 workflow" form. The number
      // shown is the configured limit, not what the account holds now.
      const auto most = [&](std::int64_t n, platform::i18n::plural_texts forms) {
        return pages::Fill(language.N(forms.singular, forms.plural, n), "%d", number(n));
      };
      std::string message =
          e.limit == store::which_limit::workflows
              ? most(site.AccountMaxWorkflows,
                     N_("Your account keeps at most %d workflow. Delete some you no longer "
                        "need, then try again.",
                        "Your account keeps at most %d workflows. Delete some you no longer "
                        "need, then try again."))
          : e.limit == store::which_limit::versions
              ? most(site.AccountMaxVersions,
                     N_("Your account keeps at most %d workflow version, all workflows "
                        "together. Delete some you no longer need, then try again.",
                        "Your account keeps at most %d workflow versions, all workflows "
                        "together. Delete some you no longer need, then try again."))
              : most(site.AccountMaxBytes,
                     N_("Your account keeps at most %d byte of workflows, every version "
                        "counted. Delete some you no longer need, then try again.",
                        "Your account keeps at most %d bytes of workflows, every version "
                        "counted. Delete some you no longer need, then try again."));
      // Shares 409 with a conflict, so the status alone does not tell the two apart; the title
      // does.
      return {409, language.T(N_("Limit reached")), std::move(message)};
    }
    case not_found:
      return {404, language.T(N_("Not found")),
              language.T(N_("Your account keeps nothing of that name. It may have been removed."))};
    case invalid:
      // The store's own reason is for developers, and stays as it says it.
      return {400, language.T(N_("Not accepted")),
              pages::Fill(language.T(N_("The request was not accepted: %s.")), "%s", e.message)};
    case read_only:
    case full:
      return {503, language.T(N_("Not saved")),
              language.T(N_("The portal's database takes no changes at the moment, so nothing "
                            "was saved; what you saved before is intact. Please try again "
                            "later."))};
    case unavailable:
    case incompatible:
      break;
  }
  return {503, language.T(N_("Database unavailable")),
          language.T(N_("Your workspace and workflows cannot be reached at the moment. Please "
                        "try again in a moment."))};
}

// A null pointer means the call succeeded, and clears the warning state. Errors about the request
// itself, such as conflict or not_found, neither warn nor clear it.
void NoteStoreOutcome(portal::Services& services, const store::error* failed) {
  if (!failed) {
    services.StoreWarning.reset();
  } else if (failed->kind == store::error_kind::unavailable ||
             failed->kind == store::error_kind::read_only ||
             failed->kind == store::error_kind::full) {
    services.StoreWarning.warn("database: " + failed->message);
  }
}

asio::awaitable<platform::tmpl::map> OwnWorkspacePaths(platform::web::controller& c,
                                                       portal::Services& services) {
  platform::tmpl::map paths;
  auto account = SignedInAccount(c, services.Site);
  if (!account || !services.Store) co_return paths;
  auto items = co_await services.Store->list_workspace(*account);
  // Noted before the early return, so that a success clears an earlier warning too.
  NoteStoreOutcome(services, items ? nullptr : &items.error());
  if (!items) co_return paths;
  for (const auto& group : *items)
    for (const auto& item : group.items)
      paths[models::DetailsPath(store::kind_word(group.kind), item.record_id)] = true;
  co_return paths;
}

// For callers that hold an error already; StoreCallFailed comes here too, so calling
// NoteStoreOutcome beside it would note the same failure twice.
void ShowStoreFailure(platform::web::controller& c, portal::Services& services,
                      const store::error& e) {
  NoteStoreOutcome(services, &e);
  StoreFailure failure = DescribeStoreError(e, services.Site, PageLanguageOf(c, services));
  c.show_failure(failure.status, std::move(failure.title), std::move(failure.message));
}

}  // namespace controllers
