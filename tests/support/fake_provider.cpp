/*
 * Plays an OpenID Connect provider on an HTTP server inside the test process. Requests run on the
 * server's threads through handle(), which takes the mutex and picks discovery, the key set or the
 * token endpoint. The test changes the same state with behave() and issue() under that mutex and
 * reads back what was recorded. A code has to be given to issue() before it is exchanged, since
 * the token endpoint refuses codes it does not know.
 */
#include "tests/support/fake_provider.hpp"

#include "platform/http/codec.hpp"
#include "platform/http/server.hpp"
#include "platform/oidc/pkce.hpp"

#include <openssl/evp.h>

#include <boost/json/serialize.hpp>

#include <chrono>
#include <stdexcept>

namespace test_support {

namespace http = platform::http;
namespace json = boost::json;
namespace bhttp = boost::beast::http;

// State shared by the server's threads and the test. handle() holds mutex for the whole request,
// so discovery(), credentials() and token() must not lock it again: std::mutex is not recursive.
// secret and jwks are set before the server starts and stay unchanged after that.
struct fake_provider::impl {
  std::string secret;
  std::string jwks;
  mutable std::mutex mutex;
  provider_behaviour behaviour;
  struct grant {
    json::object response;
    std::string challenge;
  };
  // By code. An exchange leaves its entry in place, so the same code can be exchanged again.
  std::map<std::string, grant> issued;
  std::vector<std::string> token_requests;
  std::vector<std::string> code_verifiers;
  int key_fetches = 0;
  std::unique_ptr<http::server> server;

  http::server_response answer(unsigned status, const std::string& body,
                               std::string_view type = "application/json") const {
    http::server_response r;
    r.status = status;
    r.headers.set(bhttp::field::content_type, type);
    r.body = body;
    return r;
  }

  http::server_response discovery() const {
    json::object doc{{"issuer", behaviour.issuer},
                     {"authorization_endpoint", issuer_url() + "/auth"},
                     {"token_endpoint", "http://" + sign_in_host() + ":" +
                                            std::to_string(sign_in_port) + behaviour.token_path},
                     {"jwks_uri", issuer_url() + "/keys"},
                     {"id_token_signing_alg_values_supported", json::array{"RS256"}}};
    if (!behaviour.end_session_path.empty()) {
      doc["end_session_endpoint"] = "http://" + sign_in_host() + ":" +
                                    std::to_string(sign_in_port) + behaviour.end_session_path;
    }
    return answer(behaviour.discovery_status, json::serialize(doc));
  }

  // Which way the client sent valid credentials: "basic", "form", or empty for neither.
  std::string credentials(const http::server_request& req, const http::param_list& form) const {
    auto authorization = req.head[bhttp::field::authorization];
    if (authorization.starts_with("Basic ")) {
      std::string encoded(authorization.substr(6));
      std::string decoded(encoded.size(), '\0');
      // EVP_DecodeBlock counts the padding as zero bytes: "YTo=" gives 'a', ':' and a zero, with n
      // = 3. The trailing zeros are dropped below, or the secret would not compare equal. A
      // negative n means the text was no valid base64.
      int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                              reinterpret_cast<const unsigned char*>(encoded.data()),
                              static_cast<int>(encoded.size()));
      if (n < 0) return {};
      decoded.resize(static_cast<std::size_t>(n));
      while (!decoded.empty() && decoded.back() == '\0') decoded.pop_back();
      auto colon = decoded.find(':');
      std::string error;
      // Unescaped after the split, so that an escaped colon (%3A) in the id does not end it early.
      // Without a colon there is no password and the credentials are refused.
      auto id = http::query_unescape(decoded.substr(0, colon), error);
      auto pass = colon == std::string::npos
                      ? std::nullopt
                      : http::query_unescape(decoded.substr(colon + 1), error);
      return id && pass && *id == "zunova-search" && *pass == secret ? "basic" : "";
    }
    std::string id, pass;
    for (const auto& [k, v] : form) {
      if (k == "client_id") id = v;
      if (k == "client_secret") pass = v;
    }
    return id == "zunova-search" && pass == secret ? "form" : "";
  }

  // Checks the form, the credentials, the grant type and callback, the code and then PKCE, and
  // answers at the first failure. How far a request gets decides what is recorded: one with a
  // wrong secret is in token_requests but not in code_verifiers, one with an unknown code is in
  // both.
  http::server_response token(const http::server_request& req) {
    std::string error;
    auto form = http::form_decode(req.body, error);
    if (!form) return answer(400, R"({"error":"invalid_request"})");
    bool has_authorization = !req.head[bhttp::field::authorization].empty();
    // Noted before the credentials are checked and by the presence of the header alone, so refused
    // attempts count: a client that tries Basic, gets 401 and then sends the form leaves "basic",
    // "form".
    token_requests.push_back(has_authorization ? "basic" : "form");
    std::string style = credentials(req, *form);
    if (style.empty() || (style == "basic" && !behaviour.accept_basic) ||
        (style == "form" && !behaviour.accept_form)) {
      return answer(
          401, R"({"error":"invalid_client","error_description":"client authentication failed"})");
    }
    // The map keeps the first of repeated names, while credentials() lets the last one win. A
    // missing parameter reads as an empty string, so an exchange without a verifier still adds an
    // empty entry to code_verifiers.
    std::map<std::string, std::string> p(form->begin(), form->end());
    if (p["grant_type"] != "authorization_code" || p["redirect_uri"] != callback_url()) {
      return answer(400, R"({"error":"invalid_request"})");
    }
    code_verifiers.push_back(p["code_verifier"]);
    auto it = issued.find(p["code"]);
    if (it == issued.end())
      return answer(400, R"({"error":"invalid_grant","error_description":"unknown code"})");
    if (behaviour.check_pkce && !it->second.challenge.empty() &&
        platform::oidc::pkce_challenge(p["code_verifier"]) != it->second.challenge) {
      return answer(400,
                    R"({"error":"invalid_grant","error_description":"PKCE verification failed"})");
    }
    return answer(200, json::serialize(it->second.response));
  }

  http::server_response handle(const http::server_request& req) {
    std::lock_guard lock(mutex);
    std::string target(req.head.target());
    if (target == "/dex/.well-known/openid-configuration") return discovery();
    if (target == "/dex/keys") {
      ++key_fetches;
      return answer(200, jwks);
    }
    if (target == behaviour.token_path && req.head.method() == bhttp::verb::post) return token(req);
    return answer(404, "not found", "text/plain");
  }
};

fake_provider::fake_provider(std::string client_secret, provider_keys keys)
    : impl_(std::make_unique<impl>()), keys_(std::move(keys)) {
  impl_->secret = std::move(client_secret);
  impl_->jwks = key_set_json({&keys_.published});
  http::server_options options;
  options.address = sign_in_host();
  options.port = sign_in_port;
  options.threads = 2;
  impl* self = impl_.get();
  impl_->server = std::make_unique<http::server>(
      options, [self](http::server_request& req) -> boost::asio::awaitable<http::server_response> {
        co_return self->handle(req);
      });
  std::string error;
  if (!impl_->server->listen(error)) throw std::runtime_error("fake provider: " + error);
  impl_->server->start();
}

// The server's handler reaches impl through a plain pointer, so the server is stopped while impl
// still exists.
fake_provider::~fake_provider() { impl_->server->stop(); }

// Replaces the whole behaviour: fields the test did not set in b go back to their defaults,
// whatever an earlier call chose.
void fake_provider::behave(provider_behaviour b) {
  std::lock_guard lock(impl_->mutex);
  impl_->behaviour = std::move(b);
}

void fake_provider::issue(const std::string& code, json::object response, std::string challenge) {
  std::lock_guard lock(impl_->mutex);
  impl_->issued[code] = {std::move(response), std::move(challenge)};
}

// Signs the claims as they are, expired or incomplete ones included. The key id is "fake-1" either
// way, so a forged token differs in its signature and not in the key it names.
std::string fake_provider::id_token(const json::object& claims, bool forged) const {
  return sign(forged ? keys_.impostor : keys_.published, "RS256", json::serialize(claims));
}

std::vector<std::string> fake_provider::token_requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->token_requests;
}

std::vector<std::string> fake_provider::code_verifiers() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->code_verifiers;
}

int fake_provider::key_fetches() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->key_fetches;
}

json::object valid_claims(const std::string& email) {
  auto now = std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  json::object c{{"iss", issuer_url()},
                 {"aud", "zunova-search"},
                 {"sub", "user-1"},
                 {"iat", now},
                 {"exp", now + 600},
                 {"email_verified", true},
                 {"groups", json::array{"users"}}};
  if (!email.empty()) c["email"] = email;
  return c;
}

}  // namespace test_support
