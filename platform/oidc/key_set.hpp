// A provider's published signing keys (a JWK Set), imported into cjose.
#pragma once

#include "platform/oidc/context.hpp"

#include <cjose/jwk.h>

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::oidc {

namespace asio = boost::asio;

struct json_web_key {
  std::string kid;  // may be empty
  std::string kty;  // "RSA" or "EC"
  std::string crv;  // EC keys: "P-256", "P-384", "P-521"
  std::string alg;  // may be empty
  std::string use;  // may be empty
  std::shared_ptr<cjose_jwk_t> jwk;
};

using key_set = std::vector<json_web_key>;

struct key_set_result {
  std::optional<key_set> value;
  std::string error;  // empty on success
};

// Decodes {"keys": [...]}. Keys cjose cannot import, or of other types, are left out.
key_set_result parse_key_set(std::string_view document);

// GETs the key set at url (status 200, JSON).
asio::awaitable<key_set_result> fetch_key_set(context ctx, std::string url);

}  // namespace platform::oidc
