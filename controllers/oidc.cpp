#include "controllers/oidc.hpp"

#include "models/config.hpp"
#include "platform/log/log.hpp"
#include "platform/oidc/discovery.hpp"
#include "platform/oidc/oauth2.hpp"
#include "platform/oidc/verifier.hpp"
#include "platform/web/session.hpp"

#include <openssl/crypto.h>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace controllers {

namespace {

namespace oidc = platform::oidc;
namespace json = boost::json;

constexpr const char* ClientID = "zunova-search";
constexpr std::string_view PendingStateKey = "oidc_state";

// The sign-in client objects. Connect replaces them as one unit and Callback takes all three
// from one unit, so a reader never sees half a replacement.
struct SignInClients {
  std::shared_ptr<const oidc::context> ctx;
  std::shared_ptr<const oidc::oauth2_config> oauth2Config;
  std::shared_ptr<const oidc::id_token_verifier> idTokenVerifier;
};

// The current set behind a mutex held only to copy or swap the pointer (the replaced set is
// released after the lock). libstdc++ 12's std::atomic<std::shared_ptr> guards the pointer
// with a lock bit that ThreadSanitizer cannot follow; a mutex every tool can check.
class CurrentClients {
 public:
  std::shared_ptr<const SignInClients> load() const {
    std::lock_guard lock(mutex_);
    return clients_;
  }
  void store(std::shared_ptr<const SignInClients> replacement) {
    std::lock_guard lock(mutex_);
    clients_.swap(replacement);
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const SignInClients> clients_ = std::make_shared<const SignInClients>();
};

CurrentClients& Clients() {
  static CurrentClients clients;
  return clients;
}

std::string IssuerURL() {
  return "http://" + models::GetPortalSettings().OidcIssuerHost + ":5556/dex";
}

std::string RedirectURL() {
  return "http://" + models::GetPortalSettings().OidcRedirectHost + ":8080/oidc-callback";
}

// The claims of a verified ID token. A member of the wrong JSON type leaves its field empty.
struct Claims {
  std::string Email;
  bool Verified = false;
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
  if (auto* verified = o.if_contains("email_verified"); verified && verified->is_bool()) {
    c.Verified = verified->get_bool();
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

bool SameState(const std::string& given, const std::string& pending) {
  return !pending.empty() && given.size() == pending.size() &&
         CRYPTO_memcmp(given.data(), pending.data(), given.size()) == 0;
}

}  // namespace

asio::awaitable<void> OidcController::Connect() {
  auto ctx = std::make_shared<const oidc::context>();
  {
    auto previous = Clients().load();
    Clients().store(std::make_shared<const SignInClients>(
        SignInClients{ctx, previous->oauth2Config, previous->idTokenVerifier}));
  }

  oidc::discovery_result discovered = co_await oidc::discover(*ctx, IssuerURL());
  if (!discovered.value) {
    platform::log::print_line(discovered.error);
    set_status(500);
    co_return;
  }
  const oidc::provider& provider = *discovered.value;

  auto oauth2Config = std::make_shared<const oidc::oauth2_config>(oidc::oauth2_config{
      ClientID,
      models::GetPortalSettings().OidcClientSecret,
      {provider.authorization_endpoint, provider.token_endpoint, oidc::auth_style::auto_detect},
      RedirectURL(),
      {"openid", "profile", "email", "groups"}});
  auto idTokenVerifier = oidc::make_verifier(provider, {ClientID, {}});
  Clients().store(
      std::make_shared<const SignInClients>(SignInClients{ctx, oauth2Config, idTokenVerifier}));

  const std::string state = platform::web::random_token(32);
  session().set(PendingStateKey, state);
  redirect(oauth2Config->auth_code_url(state), 302);
}

asio::awaitable<void> OidcController::Callback() {
  const std::string state = get_string("state");
  const std::string code = get_string("code");

  const std::optional<std::string> pending = session().get(PendingStateKey);
  session().erase(PendingStateKey);
  if (!pending || !SameState(state, *pending)) {
    set_status(400);
    co_return;
  }

  const std::shared_ptr<const SignInClients> clients = Clients().load();
  if (!clients->oauth2Config || !clients->idTokenVerifier) {
    // A pending state is only handed out after the clients are set; never dereference null.
    platform::log::print_line("oidc: sign-in is not set up");
    set_status(500);
    co_return;
  }

  oidc::token_result exchanged = co_await clients->oauth2Config->exchange(*clients->ctx, code);
  if (!exchanged.value) {
    platform::log::print_line(exchanged.error);
    set_status(500);
    co_return;
  }

  const json::value* member = exchanged.value->extra("id_token");
  const std::string rawIDToken =
      member && member->is_string() ? std::string(member->get_string()) : "";
  oidc::verify_result verified =
      co_await clients->idTokenVerifier->verify(*clients->ctx, rawIDToken);
  if (!verified.value) {
    platform::log::print_line(verified.error);
    set_status(500);
    co_return;
  }

  const Claims claims = DecodeClaims(verified.value->payload);
  session().set("login", claims.Email);
  // A session id planted before sign-in must not carry the signed-in session.
  session().regenerate_id();
  redirect("/user", 302);
}

}  // namespace controllers
