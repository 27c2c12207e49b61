// ID-token verification: compact JWS signature against the provider's keys, then the claims.
#pragma once

#include "platform/oidc/context.hpp"
#include "platform/oidc/discovery.hpp"
#include "platform/oidc/key_set.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::oidc {

namespace asio = boost::asio;

// The JWS algorithms the verifier can check.
const std::vector<std::string>& supported_algorithms();

// The advertised algorithms that are supported, in the advertised order; RS256 alone when
// that leaves none.
std::vector<std::string> accepted_algorithms(const std::vector<std::string>& advertised);

struct verifier_config {
  std::string client_id;  // the audience a token must carry
  // Those outside supported_algorithms() are dropped; RS256 alone when none is left.
  std::vector<std::string> supported_signing_algs;
};

struct id_token {
  std::string issuer;
  std::vector<std::string> audience;
  std::string subject;
  std::string nonce;             // empty when the token has none
  std::string authorized_party;  // "azp"; empty when absent
  std::int64_t expiry = 0;       // seconds since the epoch
  std::string payload;      // the verified payload, a JSON object
};

struct verify_result {
  std::optional<id_token> value;
  std::string error;  // empty on success
};

// Where the verifier gets its keys from (the provider's key-set URL, or a test's keys).
using key_source = std::function<asio::awaitable<key_set_result>(const context&)>;
key_source remote_key_set(std::string jwks_uri);

// Thread-safe. The key set is fetched when first needed, kept, and fetched once more when a
// token names a key id the kept set lacks.
class id_token_verifier {
 public:
  id_token_verifier(std::string issuer, key_source keys, verifier_config config);

  // The verifier must outlive the call. A non-empty nonce must be the token's "nonce".
  asio::awaitable<verify_result> verify(context ctx, std::string raw, std::string nonce = {}) const;

 private:
  asio::awaitable<key_set_result> keys(const context& ctx, bool refresh) const;

  std::string issuer_;
  key_source source_;
  verifier_config config_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const key_set> cached_;
};

// The verifier for a discovered provider. An empty list of algorithms in the config takes
// the provider's advertised and supported ones.
std::shared_ptr<const id_token_verifier> make_verifier(const provider& p, verifier_config config);

}  // namespace platform::oidc
