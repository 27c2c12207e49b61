#include "platform/http/codec.hpp"
#include "platform/oidc/oauth2.hpp"
#include "platform/oidc/pkce.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::oidc::oauth2_config;

oauth2_config portal_config(std::string auth_url) {
  return {"zunova-search",
          "s3cret-never-in-the-url",
          {std::move(auth_url), "http://idp/token"},
          "http://127.0.0.1:8080/oidc-callback",
          {"openid", "profile", "email", "groups"}};
}

TEST(AuthorizationUrl, CarriesExactlyTheFiveParameters) {
  const std::string url = portal_config("http://127.0.0.1:5556/dex/auth").auth_code_url("st&te=1");
  const std::string prefix = "http://127.0.0.1:5556/dex/auth?";
  ASSERT_EQ(url.substr(0, prefix.size()), prefix);
  std::string error;
  auto params = platform::http::form_decode(url.substr(prefix.size()), error);
  ASSERT_TRUE(params) << error;
  EXPECT_THAT(*params,
              ::testing::UnorderedElementsAre(
                  std::pair<std::string, std::string>{"response_type", "code"},
                  std::pair<std::string, std::string>{"client_id", "zunova-search"},
                  std::pair<std::string, std::string>{"redirect_uri",
                                                      "http://127.0.0.1:8080/oidc-callback"},
                  std::pair<std::string, std::string>{"scope", "openid profile email groups"},
                  std::pair<std::string, std::string>{"state", "st&te=1"}));
  EXPECT_NE(url.find("scope=openid+profile+email+groups"), std::string::npos) << url;
  EXPECT_EQ(url.find("s3cret"), std::string::npos) << "the secret goes only to the token endpoint";
}

TEST(AuthorizationUrl, KeepsAQueryTheEndpointAlreadyHas) {
  const std::string url = portal_config("http://idp/auth?tenant=a").auth_code_url("x");
  EXPECT_EQ(url.rfind("http://idp/auth?tenant=a&", 0), 0u) << url;
  EXPECT_EQ(std::count(url.begin(), url.end(), '?'), 1) << url;
}

TEST(AuthorizationUrl, AddsTheNonceAndTheS256Challenge) {
  const std::string url =
      portal_config("http://idp/auth").auth_code_url("st", "n&nce", "challenge-1");
  EXPECT_NE(url.find("&nonce=n%26nce"), std::string::npos) << url;
  EXPECT_NE(url.find("&code_challenge=challenge-1&code_challenge_method=S256"), std::string::npos)
      << url;
}

TEST(Pkce, ChallengeIsTheUnpaddedBase64urlOfTheVerifiersSha256) {
  // SHA-256("abc") is ba7816bf 8f01cfea ... f20015ad (FIPS 180-2), here in base64url.
  EXPECT_EQ(platform::oidc::pkce_challenge("abc"), "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0");
  const std::string a = platform::oidc::pkce_verifier(), b = platform::oidc::pkce_verifier();
  EXPECT_EQ(a.size(), 43u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
}

}  // namespace
