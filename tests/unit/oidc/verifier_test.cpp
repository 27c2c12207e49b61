#include "fixed_issuer.hpp"
#include "platform/oidc/verifier.hpp"
#include "tests/support/jose_test_keys.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/json/serialize.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

namespace asio = boost::asio;
namespace json = boost::json;
namespace oidc = platform::oidc;
using namespace test_support;
using oidc_unit::issuer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string client = "zunova-search";

std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

json::object claims() {
  return {{"iss", issuer}, {"aud", client},     {"sub", "alice"}, {"email", "alice@example.org"},
          {"iat", now()},  {"exp", now() + 600}};
}

std::string payload(json::object o) { return json::serialize(o); }

// A provider key set the test changes, counting how often the verifier fetches it.
struct provider_keys {
  std::string jwks;
  std::atomic<int> fetches{0};

  oidc::key_source source() {
    return [this](const oidc::context&) -> asio::awaitable<oidc::key_set_result> {
      ++fetches;
      co_return oidc::parse_key_set(jwks);
    };
  }
};

template <class T>
asio::awaitable<void> store(asio::awaitable<T> a, std::optional<T>* out) {
  *out = co_await std::move(a);
}

oidc::verify_result verify(const oidc::id_token_verifier& v, const std::string& raw,
                           const std::string& nonce = {}) {
  asio::io_context io;
  std::optional<oidc::verify_result> out;
  asio::co_spawn(io, store(v.verify(oidc::context{nullptr}, raw, nonce), &out), asio::detached);
  io.run();
  return std::move(*out);
}

class Verifier : public ::testing::Test {
 protected:
  test_key rsa = rsa_key("rsa-1");
  provider_keys keys{key_set_json({&rsa})};

  oidc::id_token_verifier make(std::vector<std::string> algs = {}) {
    return oidc::id_token_verifier(issuer, keys.source(), {client, std::move(algs)});
  }
};

TEST(Algorithms, AcceptedAreTheAdvertisedSupportedOnesElseRS256) {
  EXPECT_THAT(oidc::accepted_algorithms({}), ElementsAre("RS256"));
  EXPECT_THAT(oidc::accepted_algorithms({"HS256", "none"}), ElementsAre("RS256"));
  EXPECT_THAT(oidc::accepted_algorithms({"ES256", "HS256", "PS512", "ES256", "EdDSA"}),
              ElementsAre("ES256", "PS512"));
  EXPECT_THAT(
      oidc::accepted_algorithms(oidc::supported_algorithms()),
      ElementsAre("RS256", "RS384", "RS512", "ES256", "ES384", "ES512", "PS256", "PS384", "PS512"));
}

TEST_F(Verifier, AcceptsAValidTokenAndHandsOutItsPayload) {
  auto v = make();
  auto r = verify(v, sign(rsa, "RS256", payload(claims())));
  ASSERT_TRUE(r.value) << r.error;
  EXPECT_EQ(r.value->issuer, issuer);
  EXPECT_EQ(r.value->subject, "alice");
  EXPECT_THAT(r.value->audience, ElementsAre(client));
  EXPECT_THAT(r.value->payload, HasSubstr(R"("email":"alice@example.org")"));
}

TEST_F(Verifier, TakesOnlyTheAcceptedAlgorithms) {
  test_key p256 = ec_key("ec-256", "P-256");
  test_key p384 = ec_key("ec-384", "P-384");
  test_key p521 = ec_key("ec-521", "P-521");
  keys.jwks = key_set_json({&rsa, &p256, &p384, &p521});
  struct Case {
    std::vector<std::string> advertised;
    const test_key* key;
    std::string alg;
    bool accepted;
  } cases[] = {
      {{}, &rsa, "RS256", true},
      {{}, &rsa, "RS512", false},
      {{}, &rsa, "PS256", false},
      {{"HS256", "none"}, &rsa, "RS256", true},
      {{"RS384", "RS512"}, &rsa, "RS384", true},
      {{"RS384", "RS512"}, &rsa, "RS512", true},
      {{"RS384", "RS512"}, &rsa, "RS256", false},
      {{"PS256", "PS384", "PS512"}, &rsa, "PS256", true},
      {{"PS256", "PS384", "PS512"}, &rsa, "PS512", true},
      {{"ES256", "ES384", "ES512"}, &p256, "ES256", true},
      {{"ES256", "ES384", "ES512"}, &p384, "ES384", true},
      {{"ES256", "ES384", "ES512"}, &p521, "ES512", true},
      {{"ES256"}, &rsa, "RS256", false},
  };
  for (const Case& c : cases) {
    auto v = make(c.advertised);
    auto r = verify(v, sign(*c.key, c.alg, payload(claims())));
    EXPECT_EQ(r.value.has_value(), c.accepted) << c.alg << ": " << r.error;
    if (!c.accepted) {
      EXPECT_THAT(r.error, HasSubstr("unsupported algorithm")) << c.alg;
    }
  }
}

TEST_F(Verifier, RefusesNoneAndHmacEvenWhenAdvertised) {
  // An HMAC keyed with the public modulus is the classic key-confusion forgery.
  const std::string modulus = std::string(rsa.jwk().at("n").as_string());
  auto v = make({"none", "HS256", "RS256"});
  for (const std::string& token : {sign(rsa, "none", payload(claims())),
                                   sign(rsa, "HS256", payload(claims()), true, modulus)}) {
    auto r = verify(v, token);
    EXPECT_FALSE(r.value) << token;
    EXPECT_FALSE(r.error.empty());
  }
}

TEST_F(Verifier, RefusesBadSignatures) {
  test_key impostor = rsa_key("rsa-1");  // same key id, different key
  auto v = make();
  std::string good = sign(rsa, "RS256", payload(claims()));
  std::string forged = sign(impostor, "RS256", payload(claims()));
  json::object elevated = claims();
  elevated["email"] = "admin@example.org";
  std::string swapped_payload = good.substr(0, good.find('.') + 1) + base64url(payload(elevated)) +
                                good.substr(good.rfind('.'));
  std::string cut = good.substr(0, good.rfind('.') + 1);
  for (const std::string& token : {forged, swapped_payload, cut}) {
    auto r = verify(v, token);
    EXPECT_FALSE(r.value);
    EXPECT_THAT(r.error, HasSubstr("signature"));
  }
}

TEST_F(Verifier, RefusesAnythingButCompactSerialisationWithOneSignature) {
  auto v = make();
  std::string good = sign(rsa, "RS256", payload(claims()));
  std::string h = good.substr(0, good.find('.'));
  std::string p = good.substr(good.find('.') + 1, good.rfind('.') - good.find('.') - 1);
  std::string s = good.substr(good.rfind('.') + 1);
  std::string general = R"({"payload":")" + p + R"(","signatures":[{"protected":")" + h +
                        R"(","signature":")" + s + R"("},{"protected":")" + h +
                        R"(","signature":")" + s + R"("}]})";
  std::string flattened =
      R"({"payload":")" + p + R"(","protected":")" + h + R"(","signature":")" + s + R"("})";
  for (const std::string& token :
       {general, flattened, good + "." + s, h + "." + p, std::string()}) {
    auto r = verify(v, token);
    EXPECT_FALSE(r.value) << token;
    EXPECT_THAT(r.error, HasSubstr("malformed jwt")) << token;
  }
  EXPECT_EQ(keys.fetches, 0) << "a malformed token needs no keys";
}

TEST_F(Verifier, ChecksIssuerAudienceAuthorizedPartyExpiryAndNotBefore) {
  struct Case {
    const char* what;
    json::object claims;
    std::string error;  // empty: accepted
  };
  auto with = [](std::string_view key, json::value v) {
    json::object o = claims();
    o[key] = std::move(v);
    return o;
  };
  json::object no_exp = claims();
  no_exp.erase("exp");
  json::object shared = with("aud", json::array{"a", json::string(client)});
  shared["azp"] = json::string(client);
  json::object shared_foreign = shared;
  shared_foreign["azp"] = "a";
  Case cases[] = {
      {"issuer with a trailing slash", with("iss", json::value(issuer + "/")),
       "different provider"},
      {"issuer missing", with("iss", nullptr), "different provider"},
      {"foreign audience", with("aud", "someone-else"), R"(expected audience "zunova-search")"},
      {"foreign audiences", with("aud", json::array{"a", "b"}), "expected audience"},
      {"audience among others, no azp", with("aud", json::array{"a", json::string(client)}),
       R"(expected authorized party "zunova-search" got "")"},
      {"foreign azp", with("azp", "other-client"), "expected authorized party"},
      {"our azp", with("azp", json::string(client)), ""},
      {"audience among others, azp ours", shared, ""},
      {"audience among others, azp theirs", shared_foreign, "expected authorized party"},
      {"expired a few seconds ago", with("exp", now() - 5), "token is expired"},
      {"no expiry", no_exp, "no expiry"},
      {"expiry not a number", with("exp", "tomorrow"), "no expiry"},
      {"not before two minutes ahead", with("nbf", now() + 120), "before the nbf"},
      {"not before half a minute ahead", with("nbf", now() + 30), ""},
      {"not before in the past", with("nbf", now() - 30), ""},
  };
  auto v = make();
  for (const Case& c : cases) {
    auto r = verify(v, sign(rsa, "RS256", payload(c.claims)));
    if (c.error.empty()) {
      EXPECT_TRUE(r.value) << c.what << ": " << r.error;
    } else {
      EXPECT_FALSE(r.value) << c.what;
      EXPECT_THAT(r.error, HasSubstr(c.error)) << c.what;
    }
  }
}

TEST_F(Verifier, RequiresTheExpectedNonce) {
  struct Case {
    const char* token_nonce;  // null: no claim
    std::string expected, error;
  } cases[] = {
      {"n-1", "n-1", ""},
      {"n-1", "n-2", "nonce differs"},
      {"n-1", "n-1x", "nonce differs"},
      {nullptr, "n-1", "has no nonce"},
      {"", "n-1", "has no nonce"},
      {"n-1", "", ""},  // nothing expected: nothing checked
  };
  auto v = make();
  for (const Case& c : cases) {
    json::object o = claims();
    if (c.token_nonce) o["nonce"] = c.token_nonce;
    auto r = verify(v, sign(rsa, "RS256", payload(o)), c.expected);
    if (c.error.empty()) {
      ASSERT_TRUE(r.value) << c.expected << ": " << r.error;
      EXPECT_EQ(r.value->nonce, c.token_nonce ? c.token_nonce : "");
    } else {
      EXPECT_FALSE(r.value) << c.expected;
      EXPECT_THAT(r.error, HasSubstr(c.error)) << c.expected;
    }
  }
}

TEST_F(Verifier, FetchesKeysOnceAndAgainOnlyForAnUnknownKeyId) {
  auto v = make();
  test_key rotated = rsa_key("rsa-2");

  EXPECT_TRUE(verify(v, sign(rsa, "RS256", payload(claims()))).value);
  EXPECT_TRUE(verify(v, sign(rsa, "RS256", payload(claims()))).value);
  EXPECT_EQ(keys.fetches, 1) << "the key set is kept";

  keys.jwks = key_set_json({&rsa, &rotated});
  auto r = verify(v, sign(rotated, "RS256", payload(claims())));
  EXPECT_TRUE(r.value) << r.error;
  EXPECT_EQ(keys.fetches, 2) << "an unknown key id fetches the set once more";

  test_key stranger = rsa_key("rsa-3");
  r = verify(v, sign(stranger, "RS256", payload(claims())));
  EXPECT_FALSE(r.value);
  EXPECT_THAT(r.error, HasSubstr(R"(with id "rsa-3")"));
  EXPECT_EQ(keys.fetches, 3) << "exactly one fetch per token naming an unknown key";

  EXPECT_TRUE(verify(v, sign(rotated, "RS256", payload(claims()), /*with_kid=*/false)).value);
  EXPECT_EQ(keys.fetches, 3) << "a token without a key id tries the kept keys";
}

TEST_F(Verifier, AFailedKeyFetchIsTheError) {
  auto v = oidc::id_token_verifier(
      issuer,
      [](const oidc::context&) -> asio::awaitable<oidc::key_set_result> {
        co_return oidc::key_set_result{{}, "oidc: failed to fetch keys: connection refused"};
      },
      {client, {}});
  auto r = verify(v, sign(rsa, "RS256", payload(claims())));
  EXPECT_FALSE(r.value);
  EXPECT_EQ(r.error, "oidc: failed to fetch keys: connection refused");
}

TEST_F(Verifier, ServesManyThreadsAtOnce) {
  auto v = make();
  asio::io_context io;
  std::vector<std::optional<oidc::verify_result>> results(64);
  for (auto& out : results) {
    asio::co_spawn(
        io, store(v.verify(oidc::context{nullptr}, sign(rsa, "RS256", payload(claims()))), &out),
        asio::detached);
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&io] { io.run(); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) {
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->value) << r->error;
  }
}

TEST(KeySet, LeavesOutKeysItCannotUseAndRefusesBadDocuments) {
  test_key rsa = rsa_key("a");
  json::object rsa_jwk = rsa.jwk();
  json::object doc{
      {"keys", json::array{rsa_jwk, json::object{{"kty", "OKP"}, {"crv", "Ed25519"}, {"x", "AA"}},
                           json::object{{"kty", "RSA"}, {"n", "!!"}}, 7}}};
  auto r = oidc::parse_key_set(json::serialize(doc));
  ASSERT_TRUE(r.value) << r.error;
  ASSERT_EQ(r.value->size(), 1u);
  EXPECT_EQ(r.value->front().kid, "a");
  for (const char* bad : {"", "{}", R"({"keys":{}})", "[]"}) {
    auto b = oidc::parse_key_set(bad);
    EXPECT_FALSE(b.value) << bad;
    EXPECT_THAT(b.error, HasSubstr("failed to decode keys")) << bad;
  }
}

}  // namespace
