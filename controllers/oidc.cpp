#include "controllers/oidc.hpp"

#include <openssl/crypto.h>
#include <prometheus/counter.h>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <memory>
#include <string>
#include <vector>

#include "controllers/language.hpp"
#include "controllers/own_work.hpp"
#include "controllers/pending_sign_in.hpp"
#include "controllers/sign_in_clients.hpp"
#include "controllers/way_back.hpp"
#include "models/config.hpp"
#include "platform/http/codec.hpp"
#include "platform/i18n/catalogs.hpp"
#include "platform/log/log.hpp"
#include "platform/oidc/pkce.hpp"
#include "platform/ops/metrics.hpp"
#include "platform/web/local_path.hpp"
#include "platform/web/request_context.hpp"
#include "platform/web/session.hpp"

namespace controllers {

namespace {

namespace oidc = platform::oidc;
namespace json = boost::json;

constexpr const char* ClientID = "zunova-search";

using models::IssuerURL;
using models::RedirectURL;
using platform::i18n::N_;

std::string PortalURL(const models::PortalSettings& site) { return models::RedirectOrigin(site); }

// Callbacks by outcome: signed_in, expired, cancelled, unverified, failed.
void CountSignIn(const std::string& outcome) {
  static auto& family = prometheus::BuildCounter()
                            .Name("sign_ins_total")
                            .Help("Sign-in callbacks, by outcome")
                            .Register(platform::ops::registry());
  family.Add({{"outcome", outcome}}).Increment();
}

// The claims of a verified ID token. A member of the wrong JSON type leaves its field empty.
struct Claims {
  std::string Email;
  bool VerifiedGiven = false;  // "email_verified" is present
  bool Verified = false;       // and is true
  std::vector<std::string> Groups;
};

Claims DecodeClaims(std::string_view payload) {
  Claims c;
  std::error_code ec;
  json::value v = json::parse(payload, ec);
  if (ec || !v.is_object()) return c;
  const json::object& o = v.get_object();
  if (auto* email = o.if_contains("email"); email && email->is_string())
    c.Email = email->get_string();
  if (auto* verified = o.if_contains("email_verified")) {
    c.VerifiedGiven = true;
    c.Verified = verified->is_bool() && verified->get_bool();
  }
  if (auto* groups = o.if_contains("groups"); groups && groups->is_array()) {
    for (const json::value& g : groups->get_array()) {
      if (!g.is_string()) {
        c.Groups.clear();
        break;
      }
      c.Groups.emplace_back(g.get_string());
    }
  }
  return c;
}

bool SameText(const std::string& given, const std::string& expected) {
  return !expected.empty() && given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

// A local path that a browser signed out may open, else empty: the user page needs a sign-in.
std::string PublicPage(const std::string& next) {
  if (!platform::web::is_local_path(next)) return "";
  const std::string_view path = std::string_view(next).substr(0, next.find_first_of("?#"));
  return path == "/user" || path == SignedOutPath ? "" : next;
}

// Where a sign-in started from next comes back to: a local path, else the user page.
std::string Landing(const std::string& next) {
  return platform::web::is_local_path(next) ? next : "/user";
}

constexpr const char* NotConfirmed =
    N_("The sign-in service did not confirm who you are, so you are not signed in. Please try "
       "again; if it keeps failing, contact the portal's operators.");
constexpr const char* Unreachable =
    N_("The sign-in service cannot be reached just now, so you cannot sign in. Searching and "
       "browsing the catalog still work.");

std::string TryAgainURL(const std::string& next) {
  return "/oidc?next=" + platform::http::query_escape(next);
}

// The last step of a callback whose token verified: the browser signed in, or why not.
void Complete(platform::web::controller& c, const oidc::id_token& token,
              const std::string& rawIDToken, const PendingSignIn& pending) {
  const Claims claims = DecodeClaims(token.payload);
  if (claims.VerifiedGiven && !claims.Verified) {
    platform::log::print_line("oidc: the provider has not verified the e-mail address");
    CountSignIn("unverified");
    c.show_failure(FailureWithWayBack(
        403, N_("Address not verified"),
        N_("The sign-in service has not confirmed your e-mail address, so you are not signed in. "
           "Confirm it there first, then try again."),
        TryAgainURL(pending.Next), pending.Next));
    return;
  }
  // Signed-in sessions never make room for anonymous ones.
  c.session().protect();
  c.session().set("login", claims.Email);
  c.session().set("subject", token.subject);
  c.session().set("issuer", token.issuer);
  c.session().set("id_token", rawIDToken);
  // A session id planted before sign-in must not carry the signed-in session.
  c.session().regenerate_id();
  CountSignIn("signed_in");
  c.redirect(platform::web::location_escape(Landing(pending.Next)), 302);
}

// Discovers the provider and makes the clients for it the current set, which it returns;
// null, with the error printed, when the provider cannot be reached.
asio::awaitable<std::shared_ptr<const SignInClients>> SetUpClients(
    portal::Services& services, std::shared_ptr<const oidc::context> ctx) {
  const models::PortalSettings& site = services.Site;
  oidc::discovery_result discovered = co_await oidc::discover(*ctx, IssuerURL(site));
  if (!discovered.value) {
    platform::log::print_line(discovered.error);
    co_return nullptr;
  }
  auto provider = std::make_shared<const oidc::provider>(std::move(*discovered.value));

  auto oauth2Config = std::make_shared<const oidc::oauth2_config>(oidc::oauth2_config{
      ClientID,
      site.OidcClientSecret,
      {provider->authorization_endpoint, provider->token_endpoint, oidc::auth_style::auto_detect},
      RedirectURL(site),
      {"openid", "profile", "email", "groups"}});
  auto idTokenVerifier = oidc::make_verifier(*provider, {ClientID, {}});
  auto clients = std::make_shared<const SignInClients>(
      SignInClients{std::move(ctx), oauth2Config, idTokenVerifier, provider});
  services.SignIn.store(clients);
  co_return clients;
}

// The current set, or, when this process has none yet, a new one: the sign-in may have
// started on another instance behind the same address, which met the provider for it.
asio::awaitable<std::shared_ptr<const SignInClients>> ClientsForCallback(
    portal::Services& services) {
  auto clients = services.SignIn.load();
  if (clients->oauth2Config && clients->idTokenVerifier && clients->provider) co_return clients;
  co_return co_await SetUpClients(services, std::make_shared<const oidc::context>());
}

}  // namespace

asio::awaitable<void> OidcController::Connect() {
  const std::string requested = get_string("next");
  const std::string next = platform::web::is_local_path(requested) ? requested : "";

  auto ctx = std::make_shared<const oidc::context>();
  {
    auto previous = services().SignIn.load();
    services().SignIn.store(std::make_shared<const SignInClients>(
        SignInClients{ctx, previous->oauth2Config, previous->idTokenVerifier, previous->provider}));
  }

  const auto clients = co_await SetUpClients(services(), std::move(ctx));
  if (!clients) {
    show_failure(
        FailureWithWayBack(502, N_("Sign-in unavailable"), Unreachable, TryAgainURL(next), next));
    co_return;
  }

  const PendingSignIn pending = NewPendingSignIn(next);
  set_cookie(PendingCookieName, SealPendingSignIn(pending, services().PendingKey),
             PendingCookiePath, PendingLifetime);
  redirect(clients->oauth2Config->auth_code_url(pending.State, pending.Nonce,
                                                oidc::pkce_challenge(pending.Verifier)),
           302);
}

asio::awaitable<void> OidcController::Callback() {
  const std::string state = get_string("state");
  const std::string code = get_string("code");

  // One try per pending sign-in, whatever its outcome.
  const std::optional<PendingSignIn> pending =
      UnsealPendingSignIn(cookie(PendingCookieName), services().PendingKey);
  set_cookie(PendingCookieName, "", PendingCookiePath, std::chrono::seconds(0));
  const bool fits = pending && SameText(state, pending->State) &&
                    co_await TakeState(context().sessions, pending->State);
  if (!fits) {
    CountSignIn("expired");
    const std::string next = pending ? pending->Next : "";
    show_failure(FailureWithWayBack(
        400, N_("Sign-in expired"),
        N_("This sign-in was finished already, started in another window, or took longer than "
           "ten minutes. Nothing was changed; please start it again."),
        TryAgainURL(next), next));
    co_return;
  }
  const std::string retry = TryAgainURL(pending->Next);
  // Neither a refusal nor the provider's silence is a fault of the portal's: a cancel, a code
  // the provider refuses or a token that does not verify answers 400, a provider that cannot
  // be reached 502.
  const auto fail = [&](unsigned status, std::string title, const char* message) {
    show_failure(FailureWithWayBack(status, std::move(title), message, retry, pending->Next));
  };

  const std::shared_ptr<const SignInClients> clients = co_await ClientsForCallback(services());
  if (!clients) {
    CountSignIn("failed");
    fail(502, N_("Sign-in unavailable"), Unreachable);
    co_return;
  }
  // A callback naming another issuer answers a request made to another provider (mix-up).
  if (const std::string iss = get_string("iss"); !iss.empty() && iss != clients->provider->issuer) {
    platform::log::print_line("oidc: the callback names another issuer");
    CountSignIn("failed");
    fail(400, N_("Sign-in failed"), NotConfirmed);
    co_return;
  }

  oidc::token_result exchanged =
      co_await clients->oauth2Config->exchange(*clients->ctx, code, pending->Verifier);
  if (!exchanged.value) {
    platform::log::print_line(exchanged.error);
    const bool cancelled = get_string("error") == "access_denied";
    CountSignIn(cancelled ? "cancelled" : "failed");
    if (cancelled)
      fail(400, N_("Sign-in cancelled"),
           N_("The sign-in was cancelled at the sign-in service, so you are not signed in."));
    else if (exchanged.unreachable)
      fail(502, N_("Sign-in unavailable"), Unreachable);
    else
      fail(400, N_("Sign-in failed"), NotConfirmed);
    co_return;
  }

  const json::value* member = exchanged.value->extra("id_token");
  const std::string rawIDToken =
      member && member->is_string() ? std::string(member->get_string()) : "";
  oidc::verify_result verified =
      co_await clients->idTokenVerifier->verify(*clients->ctx, rawIDToken, pending->Nonce);
  if (!verified.value) {
    platform::log::print_line(verified.error);
    CountSignIn("failed");
    fail(400, N_("Sign-in failed"), NotConfirmed);
    co_return;
  }

  Complete(*this, *verified.value, rawIDToken, *pending);
  if (auto account = co_await RecordSignIn(*this, services()))
    AdoptAccountLanguage(*this, *account);
}

asio::awaitable<void> OidcController::Logout() {
  // Another site's request never gets here: the route refuses cross-site requests.
  SignOut(*this, services());
  co_return;
}

void SignOut(platform::web::controller& c, portal::Services& services) {
  const std::string idToken = c.session().get("id_token").value_or("");
  c.session().destroy();

  // The page signed out from, when a browser signed out may see it; else home.
  const std::string next = PublicPage(c.get_string("next"));
  const auto clients = services.SignIn.load();
  const std::string endSession = clients->provider ? clients->provider->end_session_endpoint : "";
  if (endSession.empty() || idToken.empty()) {
    c.redirect(platform::web::location_escape(next.empty() ? "/" : next), 303);
    return;
  }
  // The provider sends the browser back to a fixed address (the home page, or the page that
  // passes on to the one signed out from), naming that page in "state".
  platform::http::form_values params{
      {"id_token_hint", {idToken}},
      {"post_logout_redirect_uri",
       {PortalURL(services.Site) + (next.empty() ? "/" : SignedOutPath)}},
      {"client_id", {ClientID}}};
  if (!next.empty()) params["state"] = {next};
  const char* joiner = endSession.find('?') == std::string::npos ? "?" : "&";
  c.redirect(endSession + joiner + platform::http::form_encode(params), 303);
}

asio::awaitable<void> OidcController::SignedOut() {
  const std::string next = PublicPage(get_string("state"));
  redirect(platform::web::location_escape(next.empty() ? "/" : next), 303);
  co_return;
}

}  // namespace controllers
