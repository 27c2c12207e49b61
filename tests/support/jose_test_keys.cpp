/*
 * Makes RSA and EC keys, publishes their public halves as JWKs and signs compact JWS with them.
 * sign() builds the encoded header and payload, then picks an HMAC, an empty signature or
 * evp_sign(), which covers the RSA and ECDSA families. base64url() encodes every token part and
 * every key number, and the curve helpers give JWK coordinates and raw ECDSA signatures the same
 * fixed width. OpenSSL failures caught by check() surface as exceptions.
 */
#include "tests/support/jose_test_keys.hpp"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/hmac.h>
#include <openssl/rsa.h>

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include <stdexcept>
#include <vector>

namespace test_support {

namespace json = boost::json;

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("OpenSSL failed: ") + what);
}

// Width 0 takes the number's own length, as for n and e: an exponent of 65537 is the bytes 01 00
// 01 and becomes "AQAB". Coordinates pass the curve's size instead, so that leading zero bytes are
// kept.
std::string bn_param(EVP_PKEY* pkey, const char* name, int width = 0) {
  BIGNUM* bn = nullptr;
  // With bn null, OpenSSL allocates the number, and this function has to free it.
  check(EVP_PKEY_get_bn_param(pkey, name, &bn) == 1, name);
  int size = width ? width : BN_num_bytes(bn);
  std::string out(static_cast<std::size_t>(size), '\0');
  check(BN_bn2binpad(bn, reinterpret_cast<unsigned char*>(out.data()), size) == size, "bn2binpad");
  BN_free(bn);
  return base64url(out);
}

int coordinate_size(std::string_view curve) {
  // 521 bits need 66 bytes, since 65 bytes hold only 520. Any name other than the first two gets
  // this size.
  return curve == "P-256" ? 32 : curve == "P-384" ? 48 : 66;
}

std::string curve_of(const test_key& key) {
  char group[64] = {0};
  size_t len = 0;
  check(EVP_PKEY_get_utf8_string_param(key.pkey.get(), OSSL_PKEY_PARAM_GROUP_NAME, group,
                                       sizeof group, &len) == 1,
        "group name");
  std::string g(group, len);
  // OpenSSL may report a group by its own name or by the NIST one, so both are mapped to the name
  // a JWK uses.
  if (g == "prime256v1" || g == "P-256") return "P-256";
  if (g == "secp384r1" || g == "P-384") return "P-384";
  return "P-521";
}

const EVP_MD* digest_of(std::string_view alg) {
  // Drops the two-letter family: "PS384" leaves "384". Endings other than 256 and 384 select
  // SHA-512.
  std::string_view bits = alg.substr(2);
  return bits == "256" ? EVP_sha256() : bits == "384" ? EVP_sha384() : EVP_sha512();
}

std::string evp_sign(const test_key& key, std::string_view alg, std::string_view input) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // pctx belongs to md and must not be freed separately. The padding can be set only after the
  // init call has filled it in.
  EVP_PKEY_CTX* pctx = nullptr;
  check(EVP_DigestSignInit(md.get(), &pctx, digest_of(alg), nullptr, key.pkey.get()) == 1,
        "sign init");
  if (alg.starts_with("PS")) {
    check(EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING) == 1, "pss padding");
    // The salt is as long as the digest, 32 bytes for PS256, as JWS requires.
    check(EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_DIGEST) == 1, "pss salt");
  }
  size_t len = 0;
  auto data = reinterpret_cast<const unsigned char*>(input.data());
  // The first call only asks for the largest possible size. A DER-encoded ECDSA signature can come
  // out shorter, hence the resize after the second.
  check(EVP_DigestSign(md.get(), nullptr, &len, data, input.size()) == 1, "sign size");
  std::string sig(len, '\0');
  check(EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(sig.data()), &len, data,
                       input.size()) == 1,
        "sign");
  sig.resize(len);
  if (!alg.starts_with("ES")) return sig;

  // JWS carries ECDSA signatures as r || s, not DER.
  auto der = reinterpret_cast<const unsigned char*>(sig.data());
  // d2i moves the pointer it is given, so it works on der and not on the string's own data.
  ECDSA_SIG* ecdsa = d2i_ECDSA_SIG(nullptr, &der, static_cast<long>(sig.size()));
  check(ecdsa != nullptr, "ecdsa der");
  // On P-256, n is 32 and the result 64 bytes; an r of 31 bytes gets a leading zero, so s still
  // starts at byte 32.
  int n = coordinate_size(curve_of(key));
  std::string raw(static_cast<std::size_t>(2 * n), '\0');
  auto out = reinterpret_cast<unsigned char*>(raw.data());
  BN_bn2binpad(ECDSA_SIG_get0_r(ecdsa), out, n);
  BN_bn2binpad(ECDSA_SIG_get0_s(ecdsa), out + n, n);
  ECDSA_SIG_free(ecdsa);
  return raw;
}

}  // namespace

std::string base64url(std::string_view bytes) {
  // Four characters for every three bytes begun: the single byte "f" needs 4, is encoded as "Zg=="
  // and ends as "Zg" once the padding is stripped.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

json::object test_key::jwk() const {
  json::object o{{"kid", kid}};
  if (EVP_PKEY_is_a(pkey.get(), "RSA")) {
    o["kty"] = "RSA";
    o["n"] = bn_param(pkey.get(), OSSL_PKEY_PARAM_RSA_N);
    o["e"] = bn_param(pkey.get(), OSSL_PKEY_PARAM_RSA_E);
  } else {
    std::string curve = curve_of(*this);
    o["kty"] = "EC";
    o["crv"] = curve;
    o["x"] = bn_param(pkey.get(), OSSL_PKEY_PARAM_EC_PUB_X, coordinate_size(curve));
    o["y"] = bn_param(pkey.get(), OSSL_PKEY_PARAM_EC_PUB_Y, coordinate_size(curve));
  }
  return o;
}

test_key rsa_key(std::string kid) {
  EVP_PKEY* k = EVP_RSA_gen(2048);
  check(k != nullptr, "rsa keygen");
  // Copies of a test_key share one EVP_PKEY, which is freed with the last of them.
  return {std::shared_ptr<EVP_PKEY>(k, EVP_PKEY_free), std::move(kid)};
}

test_key ec_key(std::string kid, std::string_view curve) {
  EVP_PKEY* k = EVP_EC_gen(curve == "P-256" ? "P-256" : curve == "P-384" ? "P-384" : "P-521");
  check(k != nullptr, "ec keygen");
  return {std::shared_ptr<EVP_PKEY>(k, EVP_PKEY_free), std::move(kid)};
}

std::string sign(const test_key& key, std::string_view alg, std::string_view payload, bool with_kid,
                 std::string_view hmac_secret) {
  json::object header{{"alg", alg}, {"typ", "JWT"}};
  if (with_kid) header["kid"] = key.kid;
  // The signature covers this exact text, so the same string is both signed and returned.
  std::string input = base64url(json::serialize(header)) + "." + base64url(payload);
  std::string sig;
  if (alg == "HS256") {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    HMAC(EVP_sha256(), hmac_secret.data(), static_cast<int>(hmac_secret.size()),
         reinterpret_cast<const unsigned char*>(input.data()), input.size(), mac, &len);
    sig.assign(reinterpret_cast<char*>(mac), len);
  } else if (alg != "none") {
    sig = evp_sign(key, alg, input);
  }
  // For "none" the signature is empty but its dot stays, giving "header.payload.".
  return input + "." + base64url(sig);
}

std::string key_set_json(std::initializer_list<const test_key*> keys) {
  json::array a;
  for (const test_key* k : keys) a.emplace_back(k->jwk());
  return json::serialize(json::object{{"keys", std::move(a)}});
}

}  // namespace test_support
