#include "fixed_issuer.hpp"
#include "platform/oidc/discovery.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::oidc::parse_discovery;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using oidc_unit::issuer;

std::string document(std::string issuer_member, std::string extra = "") {
  return R"({"issuer":)" + issuer_member +
         R"(,"authorization_endpoint":"http://127.0.0.1:5556/dex/auth",)"
         R"("token_endpoint":"http://127.0.0.1:5556/dex/token","jwks_uri":"http://127.0.0.1:5556/dex/keys")" +
         extra + "}";
}

TEST(Discovery, YieldsTheEndpointsAndAlgorithms) {
  auto r =
      parse_discovery(document("\"" + issuer + "\"",
                               R"(,"id_token_signing_alg_values_supported":["RS256",7,"ES256"])"),
                      issuer);
  ASSERT_TRUE(r.value) << r.error;
  EXPECT_EQ(r.value->issuer, issuer);
  EXPECT_EQ(r.value->authorization_endpoint, "http://127.0.0.1:5556/dex/auth");
  EXPECT_EQ(r.value->token_endpoint, "http://127.0.0.1:5556/dex/token");
  EXPECT_EQ(r.value->jwks_uri, "http://127.0.0.1:5556/dex/keys");
  EXPECT_THAT(r.value->id_token_signing_algs, ElementsAre("RS256", "ES256"));
  EXPECT_EQ(r.value->end_session_endpoint, "") << "not advertised";

  auto with_end = parse_discovery(
      document("\"" + issuer + "\"", R"(,"end_session_endpoint":"http://127.0.0.1:5556/dex/end")"),
      issuer);
  ASSERT_TRUE(with_end.value) << with_end.error;
  EXPECT_EQ(with_end.value->end_session_endpoint, "http://127.0.0.1:5556/dex/end");
}

TEST(Discovery, RefusesDocumentsThatDoNotFit) {
  struct Case {
    std::string doc;
    std::string error;
  } cases[] = {
      {document("\"" + issuer + "/\""),
       R"(expected "http://127.0.0.1:5556/dex" got "http://127.0.0.1:5556/dex/")"},
      {document("\"http://localhost:5556/dex\""), "issuer did not match"},
      {document("42"), "issuer did not match"},
      {R"({"authorization_endpoint":"a"})", "issuer did not match"},
      {"<html>", "failed to decode provider discovery object"},
      {"[1,2]", "not a JSON object"},
      {R"({"issuer":"http://127.0.0.1:5556/dex","token_endpoint":"t","jwks_uri":"k"})",
       R"(no "authorization_endpoint")"},
      {R"({"issuer":"http://127.0.0.1:5556/dex","authorization_endpoint":"a","jwks_uri":"k"})",
       R"(no "token_endpoint")"},
      {R"({"issuer":"http://127.0.0.1:5556/dex","authorization_endpoint":"a","token_endpoint":"t"})",
       R"(no "jwks_uri")"},
      {document("\"" + issuer + "\"", R"(,"id_token_signing_alg_values_supported":"RS256")"),
       "is not a list"},
  };
  for (const Case& c : cases) {
    auto r = parse_discovery(c.doc, issuer);
    EXPECT_FALSE(r.value) << c.doc;
    EXPECT_THAT(r.error, HasSubstr(c.error)) << c.doc;
  }
}

}  // namespace
