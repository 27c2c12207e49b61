// OAuth 2.0 client configuration: the authorization URL and the authorization code exchange.
#pragma once

#include "platform/oidc/context.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::oidc {

namespace asio = boost::asio;

// How the client identifies itself to the token endpoint.
enum class auth_style {
  auto_detect,  // HTTP Basic first, then the form body; what worked is remembered per token URL
  in_header,    // HTTP Basic with the URL-escaped identifier and secret
  in_params,    // "client_id" and "client_secret" in the form body
};

struct endpoint {
  std::string auth_url;
  std::string token_url;
  auth_style style = auth_style::auto_detect;
};

// A token endpoint's answer. Members beyond the standard ones are read by name.
struct token {
  std::string access_token;
  std::string token_type;
  std::string refresh_token;
  boost::json::object raw;  // the whole answer
  const boost::json::value* extra(std::string_view name) const;
};

struct token_result {
  std::optional<token> value;
  std::string error;         // empty on success
  bool unreachable = false;  // the token endpoint gave no answer (rather than refusing)
};

struct oauth2_config {
  std::string client_id;
  std::string client_secret;  // sent only to the token endpoint
  oidc::endpoint endpoint;
  std::string redirect_url;
  std::vector<std::string> scopes;

  // The authorization endpoint with response_type=code, client_id, redirect_uri, scope and
  // state; then nonce, and code_challenge with code_challenge_method=S256, when given.
  std::string auth_code_url(std::string_view state, std::string_view nonce = {},
                            std::string_view code_challenge = {}) const;

  // POSTs grant_type=authorization_code, code, redirect_uri and, when given, code_verifier to
  // the token endpoint. The config must outlive the call.
  asio::awaitable<token_result> exchange(context ctx, std::string code,
                                         std::string code_verifier = {}) const;
};

}  // namespace platform::oidc
