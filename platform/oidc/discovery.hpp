// OpenID Connect provider discovery.
#pragma once

#include "platform/oidc/context.hpp"

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>
#include <vector>

namespace platform::oidc {

namespace asio = boost::asio;

// What the portal takes from a provider's discovery document.
struct provider {
  std::string issuer;
  std::string authorization_endpoint;
  std::string token_endpoint;
  std::string jwks_uri;
  std::vector<std::string> id_token_signing_algs;  // "id_token_signing_alg_values_supported"
  std::string end_session_endpoint;                // empty when not advertised
};

struct discovery_result {
  std::optional<provider> value;
  std::string error;  // empty on success
};

// GETs <issuer without one trailing "/">/.well-known/openid-configuration. Requires status 200,
// a JSON object, an "issuer" exactly equal to `issuer`, and the three endpoints as text.
asio::awaitable<discovery_result> discover(context ctx, std::string issuer);

// Decodes a discovery document; split out so the rules can be tested without a server.
discovery_result parse_discovery(std::string_view document, const std::string& issuer);

}  // namespace platform::oidc
