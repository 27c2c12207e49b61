// Sign-in through the portal's real routes and controllers against a provider the test steers.
#include "platform/http/codec.hpp"
#include "test_browser.hpp"
#include "tests/support/fake_provider.hpp"
#include "tests/support/in_process_portal.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

namespace json = boost::json;
using namespace oidc_test;
using namespace test_support;
using platform::http::client_response;
using platform::http::query_escape;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Characters that HTTP Basic credentials must carry URL-escaped.
const std::string secret = "s:e+c/r&e t=0123456789ab";

class SignIn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    use_sign_in_provider(sign_in_host(), secret);
    portal = new in_process_portal;
  }
  static void TearDownTestSuite() {
    delete portal;
    portal = nullptr;
  }

  void SetUp() override {
    portal->take_printed();
    provider = std::make_unique<fake_provider>(secret);
  }

  void TearDown() override {
    for (const std::string& line : printed()) {
      EXPECT_THAT(line, Not(HasSubstr(secret))) << "the client secret was printed";
      for (const std::string& token : tokens)
        EXPECT_THAT(line, Not(HasSubstr(token))) << "an ID token was printed";
    }
  }

  // The lines the portal printed to standard output since the test began or clear_printed().
  const std::vector<std::string>& printed() {
    for (std::string& line : portal->take_printed().out) printed_.push_back(std::move(line));
    return printed_;
  }
  void clear_printed() {
    portal->take_printed();
    printed_.clear();
  }

  // Lines the sign-in printed as its error texts.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const std::string& line : printed()) {
      if (line.starts_with("oidc:") || line.starts_with("oauth2:")) out.push_back(line);
    }
    return out;
  }

  // GET /oidc: the redirect to the provider; returns the state it carries.
  std::string connect(test_browser& b) {
    client_response r = b.get(portal->url("/oidc"));
    EXPECT_EQ(r.status, 302u) << r.body;
    std::string location = r.header("Location");
    EXPECT_THAT(location, StartsWith(issuer_url() + "/auth?"));
    return query_param(location, "state");
  }

  client_response callback(test_browser& b, const std::string& state, const std::string& code) {
    return b.get(
        portal->url("/oidc-callback?state=" + query_escape(state) + "&code=" + query_escape(code)));
  }

  // The token endpoint answers `code` with an ID token of these claims.
  void issue(const std::string& code, const json::object& claims, bool forged = false) {
    std::string token = provider->id_token(claims, forged);
    tokens.push_back(token);
    provider->issue(
        code, {{"access_token", "at-" + code}, {"token_type", "Bearer"}, {"id_token", token}});
  }

  // A whole sign-in as `email`; returns the callback's answer.
  client_response sign_in(test_browser& b, const std::string& email) {
    const std::string code = "code-" + std::to_string(++codes);
    issue(code, valid_claims(email));
    return callback(b, connect(b), code);
  }

  client_response user(test_browser& b) { return b.get(portal->url("/user")); }

  static void expect_not_signed_in(test_browser& b, const client_response& r) {
    EXPECT_EQ(r.status, 302u) << b.cookie_value("zuscoutsession").value_or("no cookie");
    EXPECT_EQ(r.header("Location"), "/login");
    EXPECT_THAT(r.body, Not(HasSubstr("signed in as")));
  }

  static inline in_process_portal* portal = nullptr;
  std::vector<std::string> printed_;
  std::unique_ptr<fake_provider> provider;
  std::vector<std::string> tokens;
  int codes = 0;
};

TEST_F(SignIn, ProviderDownAnswers500AndPrintsOneErrorLine) {
  provider.reset();
  test_browser b;
  client_response r = b.get(portal->url("/oidc"));
  EXPECT_EQ(r.status, 500u);
  EXPECT_EQ(r.header("Location"), "");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_THAT(errors()[0], StartsWith("oidc: failed to get provider configuration"));
}

TEST_F(SignIn, DiscoveryThatDoesNotFitAnswers500) {
  struct Case {
    provider_behaviour behaviour;
    std::string error;
  } cases[] = {
      {{.issuer = issuer_url() + "/"},
       "expected \"" + issuer_url() + "\" got \"" + issuer_url() + "/\""},
      {{.issuer = "http://localhost:5556/dex"}, "issuer did not match"},
      {{.discovery_status = 503}, "oidc: provider configuration answered 503"},
  };
  for (const Case& c : cases) {
    clear_printed();
    provider->behave(c.behaviour);
    test_browser b;
    client_response r = b.get(portal->url("/oidc"));
    EXPECT_EQ(r.status, 500u) << c.error;
    EXPECT_EQ(r.header("Location"), "");
    ASSERT_EQ(errors().size(), 1u) << c.error;
    EXPECT_THAT(errors()[0], HasSubstr(c.error));
  }
}

TEST_F(SignIn, ValidTokenSignsInEvenWithAnUnverifiedAddress) {
  test_browser b;
  const std::string code = "code-unverified";
  json::object claims = valid_claims("alice@example.org");
  claims["email_verified"] = false;
  issue(code, claims);
  client_response r = callback(b, connect(b), code);
  EXPECT_EQ(r.status, 302u);
  EXPECT_EQ(r.header("Location"), "/user");
  client_response page = user(b);
  EXPECT_EQ(page.status, 200u);
  EXPECT_THAT(page.header("Content-Type"), StartsWith("text/html"));
  EXPECT_THAT(page.body, HasSubstr("alice@example.org"));
  EXPECT_TRUE(errors().empty());
}

TEST_F(SignIn, TheAddressIsEscapedOnThePage) {
  test_browser b;
  sign_in(b, "<script>alert(1)</script>@example.org");
  client_response page = user(b);
  EXPECT_EQ(page.status, 200u);
  EXPECT_THAT(page.body, Not(HasSubstr("<script>alert(1)</script>")));
  EXPECT_THAT(page.body, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;@example.org"));
}

TEST_F(SignIn, CallbackReadsItsParametersFromAFormPostToo) {
  test_browser b;
  issue("code-post", valid_claims("poster@example.org"));
  const std::string state = connect(b);
  client_response r = b.post_form(portal->url("/oidc-callback"),
                                  "state=" + query_escape(state) + "&code=code-post");
  EXPECT_EQ(r.status, 302u);
  EXPECT_THAT(user(b).body, HasSubstr("poster@example.org"));
}

TEST_F(SignIn, CallbackWithoutTheMatchingStateIs400AndExchangesNothing) {
  test_browser stranger;
  EXPECT_EQ(callback(stranger, "made-up", "code-1").status, 400u) << "no pending state";

  test_browser b;
  issue("code-1", valid_claims("alice@example.org"));
  const std::string state = connect(b);
  EXPECT_EQ(callback(b, state.substr(0, state.size() - 1) + "x", "code-1").status, 400u)
      << "wrong state";
  EXPECT_EQ(callback(b, state, "code-1").status, 400u) << "the pending state is gone after one try";
  EXPECT_EQ(callback(b, "", "code-1").status, 400u);
  EXPECT_TRUE(provider->token_requests().empty());
  EXPECT_TRUE(errors().empty());
  expect_not_signed_in(b, user(b));
}

TEST_F(SignIn, CallbackWithoutCodeIs500AndKeepsTheEarlierSignIn) {
  test_browser b;
  ASSERT_EQ(sign_in(b, "alice@example.org").status, 302u);
  clear_printed();
  EXPECT_EQ(callback(b, connect(b), "").status, 500u);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_THAT(errors()[0], HasSubstr("authorization code is empty"));
  client_response page = user(b);
  EXPECT_EQ(page.status, 200u);
  EXPECT_THAT(page.body, HasSubstr("alice@example.org"));
}

TEST_F(SignIn, TokenAnswersThatDoNotVerifyAnswer500AndStoreNothing) {
  struct Case {
    const char* what;
    json::object response;
    std::string error;
  };
  auto with = [](std::string_view key, json::value v) {
    json::object c = valid_claims("mallory@example.org");
    c[key] = std::move(v);
    return c;
  };
  auto answer = [](json::value id_token) {
    json::object o{{"access_token", "at"}, {"token_type", "Bearer"}};
    if (!id_token.is_null()) o["id_token"] = std::move(id_token);
    return o;
  };
  const auto now = valid_claims("")["iat"].as_int64();
  std::vector<Case> cases = {
      {"no id_token", answer(nullptr), "oidc: malformed jwt"},
      {"id_token not text", answer(42), "oidc: malformed jwt"},
      {"expired", answer(json::string(provider->id_token(with("exp", now - 5)))),
       "token is expired"},
      {"foreign audience", answer(json::string(provider->id_token(with("aud", "other-client")))),
       "expected audience"},
      {"other issuer",
       answer(json::string(provider->id_token(with("iss", json::string(issuer_url() + "/"))))),
       "different provider"},
      {"bad signature",
       answer(json::string(provider->id_token(valid_claims("mallory@example.org"), true))),
       "failed to verify signature"},
      {"no access token",
       json::object{{"id_token", provider->id_token(valid_claims("mallory@example.org"))}},
       "missing access_token"},
  };
  for (Case& c : cases) {
    if (auto* t = c.response.if_contains("id_token"); t && t->is_string())
      tokens.emplace_back(t->get_string());
    clear_printed();
    const std::string code = std::string("code-") + c.what;
    provider->issue(code, c.response);
    test_browser b;
    EXPECT_EQ(callback(b, connect(b), code).status, 500u) << c.what;
    ASSERT_EQ(errors().size(), 1u) << c.what;
    EXPECT_THAT(errors()[0], HasSubstr(c.error)) << c.what;
    expect_not_signed_in(b, user(b));
  }
}

TEST_F(SignIn, ClaimsOfTheWrongTypeAreLeftEmpty) {
  struct Case {
    const char* what;
    json::value email, groups;
    bool signed_in;
  } cases[] = {
      {"no email", nullptr, json::array{"users"}, false},
      {"email not text", 42, json::array{"users"}, false},
      {"groups not a list", "dora@example.org", "users", true},
      {"groups holding a number", "dora@example.org", json::array{"users", 7}, true},
  };
  for (const Case& c : cases) {
    json::object claims = valid_claims("");
    if (!c.email.is_null()) claims["email"] = c.email;
    claims["groups"] = c.groups;
    const std::string code = std::string("code-") + c.what;
    issue(code, claims);
    test_browser b;
    client_response r = callback(b, connect(b), code);
    EXPECT_EQ(r.status, 302u) << c.what;
    EXPECT_EQ(r.header("Location"), "/user") << c.what;
    if (c.signed_in) {
      EXPECT_THAT(user(b).body, HasSubstr("dora@example.org")) << c.what;
    } else {
      expect_not_signed_in(b, user(b));
    }
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(SignIn, SigningInAgainReplacesTheAddress) {
  test_browser b;
  sign_in(b, "alice@example.org");
  sign_in(b, "bob@example.org");
  client_response page = user(b);
  EXPECT_THAT(page.body, HasSubstr("bob@example.org"));
  EXPECT_THAT(page.body, Not(HasSubstr("alice@example.org")));
}

// Each sign-in replaces the client objects while other browsers' callbacks use them: every
// browser still ends up signed in as itself.
TEST_F(SignIn, ManyBrowsersSignInAtOnce) {
  constexpr int browsers = 8;
  std::vector<std::string> emails;
  for (int i = 0; i < browsers; ++i) {
    emails.push_back("user" + std::to_string(i) + "@example.org");
    issue("code-parallel-" + std::to_string(i), valid_claims(emails.back()));
  }
  std::vector<client_response> pages(browsers);
  std::vector<std::thread> threads;
  for (int i = 0; i < browsers; ++i) {
    threads.emplace_back([&, i] {
      test_browser b;
      for (int round = 0; round < 3; ++round) connect(b);  // more swaps under way
      callback(b, connect(b), "code-parallel-" + std::to_string(i));
      pages[i] = user(b);
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < browsers; ++i) {
    EXPECT_EQ(pages[i].status, 200u) << emails[i];
    EXPECT_THAT(pages[i].body, HasSubstr(emails[i]));
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(SignIn, TheSessionIdChangesAtSignIn) {
  test_browser b;
  const std::string code = "code-fixation";
  issue(code, valid_claims("alice@example.org"));
  const std::string state = connect(b);
  const std::string before = b.cookie_value("zuscoutsession").value_or("");
  ASSERT_FALSE(before.empty()) << "the pending state opened a session";
  ASSERT_EQ(callback(b, state, code).status, 302u);
  const std::string after = b.cookie_value("zuscoutsession").value_or("");
  EXPECT_FALSE(after.empty());
  EXPECT_NE(before, after);

  test_browser planted;  // holds the id an attacker could have planted before the sign-in
  planted.set_cookie(portal->url("/"), "zuscoutsession", before);
  expect_not_signed_in(planted, user(planted));
  EXPECT_EQ(user(b).status, 200u);
}

TEST_F(SignIn, ClientAuthenticationFallsBackToTheFormAndRemembersIt) {
  struct Case {
    provider_behaviour behaviour;
    std::vector<std::string> first, second;
    unsigned status;
  } cases[] = {
      {{.token_path = "/dex/token-basic", .accept_form = false},
       {"basic"},
       {"basic", "basic"},
       302},
      {{.token_path = "/dex/token-form", .accept_basic = false},
       {"basic", "form"},
       {"basic", "form", "form"},
       302},
      {{.token_path = "/dex/token-refusing", .accept_basic = false, .accept_form = false},
       {"basic", "form"},
       {"basic", "form", "basic", "form"},
       500},
  };
  for (const Case& c : cases) {
    provider.reset();  // one provider on the port at a time
    provider = std::make_unique<fake_provider>(secret);
    provider->behave(c.behaviour);
    test_browser first, second;
    EXPECT_EQ(sign_in(first, "alice@example.org").status, c.status) << c.behaviour.token_path;
    EXPECT_EQ(provider->token_requests(), c.first) << c.behaviour.token_path;
    EXPECT_EQ(sign_in(second, "alice@example.org").status, c.status) << c.behaviour.token_path;
    EXPECT_EQ(provider->token_requests(), c.second) << c.behaviour.token_path;
  }
  EXPECT_THAT(errors(), Contains(HasSubstr("invalid_client")));
}

TEST_F(SignIn, GuardTurnsAwayBrowsersThatHaveNotSignedIn) {
  for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
    test_browser b;
    platform::http::client_request req;
    req.method = method;
    req.url = portal->url("/user");
    req.has_body = std::string_view(method) != "GET";
    client_response r = b.send(req);
    EXPECT_EQ(r.status, 302u) << method;
    EXPECT_EQ(r.header("Location"), "/login") << method;
    if (std::string_view(method) != "GET") {
      EXPECT_EQ(r.body, "") << method;
    }
    EXPECT_THAT(r.body, Not(HasSubstr("Your account"))) << method;
  }
  test_browser pending;  // a session that holds only a pending sign-in
  connect(pending);
  expect_not_signed_in(pending, user(pending));
}

TEST_F(SignIn, SignedInBrowserGetsThePageAndOtherVerbsAre405) {
  test_browser b;
  sign_in(b, "alice@example.org");
  client_response page = user(b);
  EXPECT_EQ(page.status, 200u);
  EXPECT_THAT(page.body, HasSubstr("Your account"));
  client_response post = b.post_form(portal->url("/user"), "");
  EXPECT_EQ(post.status, 405u);
  EXPECT_EQ(post.body, "Method Not Allowed");
}

}  // namespace
