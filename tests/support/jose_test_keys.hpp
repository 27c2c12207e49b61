// Signing keys made in the test and compact JWS built with OpenSSL, independent of cjose.
#pragma once

#include <openssl/evp.h>

#include <boost/json/object.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace test_support {

std::string base64url(std::string_view bytes);

struct test_key {
  std::shared_ptr<EVP_PKEY> pkey;
  std::string kid;
  boost::json::object jwk() const;  // the public key as a JWK (kty, kid, n/e or crv/x/y)
};

test_key rsa_key(std::string kid);
test_key ec_key(std::string kid, std::string_view curve);  // "P-256", "P-384", "P-521"

// header.payload.signature for RS*, PS* and ES* (by the alg's name); "none" gives an empty
// signature and HS256 an HMAC under `hmac_secret`.
std::string sign(const test_key& key, std::string_view alg, std::string_view payload,
                 bool with_kid = true, std::string_view hmac_secret = "");

// {"keys": [...]} of the given keys.
std::string key_set_json(std::initializer_list<const test_key*> keys);

}  // namespace test_support
