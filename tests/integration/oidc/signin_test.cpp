// Sign-in through the portal's real routes and controllers against a provider the test steers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <strings.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "controllers/pending_sign_in.hpp"
#include "platform/http/codec.hpp"
#include "platform/oidc/pkce.hpp"
#include "platform/text/base64.hpp"
#include "test_browser.hpp"
#include "tests/support/fake_provider.hpp"
#include "tests/support/in_process_portal.hpp"
#include "tests/support/manual_clock.hpp"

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
// The portal's key for pending sign-ins, so that a test can seal one of its own.
const std::string pending_key = "pending-key-0123456789abcdefghij";

// A portal signing in at the test's provider, on these server settings.
in_process_portal* signing_in_portal(platform::web::settings settings = portal_settings()) {
  portal_setup setup{.web = std::move(settings), .site = sign_in_at(sign_in_host(), secret)};
  // This must be the same constant that tests hand to SealPendingSignIn(); with another key the
  // portal could not open a cookie sealed by a test.
  setup.site.OidcPendingKey = pending_key;
  // The caller owns the portal and has to delete it.
  return new in_process_portal(std::move(setup));
}

// A readable failure page in the site frame: its title, no error number, a "Try again" link,
// a way back to where the sign-in started, nothing secret.
void expect_failure_page(const client_response& r, unsigned status, const std::string& title,
                         const std::vector<std::string>& never_shown = {}) {
  EXPECT_EQ(r.status, status) << title;
  EXPECT_THAT(r.header("Content-Type"), StartsWith("text/html")) << title;
  EXPECT_THAT(r.body, HasSubstr("<h1 class=\"h3\">" + title + "</h1>"));
  EXPECT_THAT(r.body, Not(HasSubstr("Error " + std::to_string(status)))) << title;
  EXPECT_THAT(r.body, HasSubstr("site-header")) << "in the site frame";
  EXPECT_THAT(r.body, HasSubstr(">Try again</a>")) << title;
  EXPECT_THAT(r.body, HasSubstr(">Back to ")) << title;
  // The name secret is the loop's own here, not the client secret of this file; that one is
  // searched for in the printed lines by TearDown().
  for (const std::string& secret : never_shown)
    EXPECT_THAT(r.body, Not(HasSubstr(secret))) << title;
}

// The signing keys and the portal live as long as the suite, while each test gets a provider of
// its own. connect() starts a sign-in and reads the authorization request out of the redirect,
// issue() tells the provider what to answer for a code, and callback() plays the return to the
// portal; no login screen is involved. TearDown() then searches the printed lines for the client
// secret and the ID tokens.
class SignIn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each fake_provider is built from these keys, so a provider replaced in the middle of a test
    // still signs with the same ones.
    keys = std::make_unique<provider_keys>();
    portal = signing_in_portal();
  }
  static void TearDownTestSuite() {
    delete portal;
    // SessionLimits inherits this static and puts its own portals in it, so no dangling pointer
    // may stay behind.
    portal = nullptr;
    keys.reset();
  }

  void SetUp() override {
    // Lines left by an earlier test are dropped first; otherwise they would count among this
    // test's errors.
    portal->take_printed();
    provider = std::make_unique<fake_provider>(secret, *keys);
  }

  void TearDown() override {
    // The check covers tokens made through id_token(), so a test that gets its tokens there needs
    // no check of its own.
    for (const std::string& line : printed()) {
      EXPECT_THAT(line, Not(HasSubstr(secret))) << "the client secret was printed";
      for (const std::string& token : tokens)
        EXPECT_THAT(line, Not(HasSubstr(token))) << "an ID token was printed";
    }
  }

  // The lines the portal printed to standard output since the test began or clear_printed().
  const std::vector<std::string>& printed() {
    // Taking the lines removes them from the portal, so they are gathered here. Calling printed()
    // or errors() twice therefore gives the earlier lines again, plus any new ones.
    for (std::string& line : portal->take_printed().out) printed_.push_back(std::move(line));
    return printed_;
  }
  void clear_printed() {
    // Both places are emptied, the portal's lines and those already gathered. What is dropped here
    // is also out of TearDown()'s sight.
    portal->take_printed();
    printed_.clear();
  }

  // Lines the sign-in printed as its error texts.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const std::string& line : printed()) {
      // Only these two prefixes count, so other output of the portal does not upset a test that
      // expects exactly one error.
      if (line.starts_with("oidc:") || line.starts_with("oauth2:")) out.push_back(line);
    }
    return out;
  }

  // The parameters of the authorization request GET <target> (/oidc?...) sends the browser with.
  struct authorization {
    // Each value has its use later: state goes back with the callback, nonce into the ID token,
    // and challenge to the provider, which holds the exchange's verifier against it.
    std::string location, state, nonce, challenge, challenge_method;
  };
  // The redirect is read but not followed. Afterwards the browser holds the cookie of the pending
  // sign-in, which the callback needs; a second call in the same browser replaces it.
  authorization connect(test_browser& b, const std::string& target = "/oidc") {
    client_response r = b.get(portal->url(target));
    EXPECT_EQ(r.status, 302u) << r.body;
    std::string location = r.header("Location");
    EXPECT_THAT(location, StartsWith(issuer_url() + "/auth?"));
    return {location, query_param(location, "state"), query_param(location, "nonce"),
            query_param(location, "code_challenge"),
            query_param(location, "code_challenge_method")};
  }

  // The text in more is appended as it stands, so the caller brings the leading & and escapes the
  // value, as in "&iss=" + query_escape(iss). An empty code still sends the parameter, with
  // nothing in it.
  client_response callback(test_browser& b, const std::string& state, const std::string& code,
                           const std::string& more = "") {
    return b.get(portal->url("/oidc-callback?state=" + query_escape(state) +
                             "&code=" + query_escape(code) + more));
  }

  // An ID token of these claims, remembered so that TearDown can look for it in the output.
  std::string id_token(const json::object& claims, bool forged = false) {
    std::string token = provider->id_token(claims, forged);
    // Several threads come through here in ManyBrowsersSignInAtOnce. The lock guards only the
    // list; the signing is done before it is taken.
    std::lock_guard lock(tokens_mutex);
    tokens.push_back(token);
    return token;
  }

  // The token endpoint answers `code`, bound to the request `a`, with an ID token of these
  // claims and the request's nonce.
  void issue(const std::string& code, json::object claims, const authorization& a) {
    // This overwrites whatever nonce the claims held, so a test about a wrong or missing nonce has
    // to use issue_answer() instead.
    claims["nonce"] = a.nonce;
    issue_answer(code, answer(json::string(id_token(claims))), a);
  }
  void issue_answer(const std::string& code, json::object response, const authorization& a) {
    provider->issue(code, std::move(response), a.challenge);
  }
  static json::object answer(json::value id_token) {
    json::object o{{"access_token", "at"}, {"token_type", "Bearer"}};
    // Null leaves the member out altogether, which is how a test asks for an answer without an ID
    // token. Any other value goes in as given, even the number 42.
    if (!id_token.is_null()) o["id_token"] = std::move(id_token);
    return o;
  }

  // A whole sign-in as `email` started at `target`; returns the callback's answer.
  client_response sign_in(test_browser& b, const std::string& email,
                          const std::string& target = "/oidc") {
    const std::string code = "code-" + std::to_string(++codes);
    // The request has to come first: the ID token needs its nonce, and the code is bound to its
    // challenge.
    const authorization a = connect(b, target);
    issue(code, valid_claims(email), a);
    return callback(b, a.state, code);
  }

  // A sign-in whose ID token carries these claims (and the request's nonce).
  client_response sign_in_with(test_browser& b, const json::object& claims) {
    const authorization a = connect(b);
    const std::string code = "code-" + std::to_string(++codes);
    issue(code, claims, a);
    return callback(b, a.state, code);
  }

  client_response user(test_browser& b) { return b.get(portal->url("/user")); }

  // A sign-in's outcome: signed in, or refused with the failure page `title` and one printed
  // error line holding `error`.
  void expect_outcome(test_browser& b, const client_response& r, bool signed_in,
                      const std::string& title, const std::string& error, const char* what) {
    if (signed_in) {
      EXPECT_EQ(r.status, 302u) << what;
      EXPECT_EQ(user(b).status, 200u) << what;
      // The lines are those since the last clear_printed(), so a loop over cases must clear before
      // each one, or an earlier refusal would fail this check.
      EXPECT_TRUE(errors().empty()) << what;
      return;
    }
    // A token that does not verify is refused; an address not verified is forbidden.
    expect_failure_page(r, title == "Address not verified" ? 403 : 400, title);
    // This ASSERT leaves only the helper, not the test that called it, so a loop goes on with its
    // next case. It keeps errors()[0] from reading an empty list.
    ASSERT_EQ(errors().size(), 1u) << what;
    EXPECT_THAT(errors()[0], HasSubstr(error)) << what;
    expect_not_signed_in(b, user(b));
  }

  // The answer r must be that of a guarded page such as /user. The browser b serves only to name
  // its session cookie when the check fails.
  static void expect_not_signed_in(test_browser& b, const client_response& r) {
    EXPECT_EQ(r.status, 302u) << b.cookie_value("zuscoutsession").value_or("no cookie");
    EXPECT_EQ(r.header("Location"), "/login");
    EXPECT_THAT(r.body, Not(HasSubstr("signed in as")));
  }

  static inline std::unique_ptr<provider_keys> keys;
  static inline in_process_portal* portal = nullptr;
  std::vector<std::string> printed_;
  std::unique_ptr<fake_provider> provider;
  std::mutex tokens_mutex;
  // In the order they were made, so after a single sign-in tokens.back() is the ID token of that
  // sign-in.
  std::vector<std::string> tokens;
  int codes = 0;
};

TEST_F(SignIn, ProviderDownAnswers502AndPrintsOneErrorLine) {
  // The portal may have signed people in during earlier tests and must fail all the same: it asks
  // for the provider's configuration anew when a sign-in starts.
  provider.reset();
  test_browser b;
  client_response r = b.get(portal->url("/oidc?next=%2Fsearch%3Fq%3Dx"));
  expect_failure_page(r, 502, "Sign-in unavailable");
  // The starting page survives the failure in both links: escaped within next for another try, and
  // as the plain address /search?q=x for the way back.
  EXPECT_THAT(r.body, HasSubstr("href=\"/oidc?next=%2Fsearch%3Fq%3Dx\""));
  EXPECT_THAT(r.body, HasSubstr("href=\"/search?q=x\">Back to the search results</a>"));
  EXPECT_EQ(r.header("Location"), "");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_THAT(errors()[0], StartsWith("oidc: failed to get provider configuration"));
}

TEST_F(SignIn, DiscoveryThatDoesNotFitAnswers502) {
  // The issuer is compared as an exact text, so one slash more at the end already makes it another
  // issuer.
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
    // Without this the second case would find two error lines where one is expected.
    clear_printed();
    provider->behave(c.behaviour);
    test_browser b;
    client_response r = b.get(portal->url("/oidc"));
    EXPECT_EQ(r.status, 502u) << c.error;
    EXPECT_EQ(r.header("Location"), "");
    ASSERT_EQ(errors().size(), 1u) << c.error;
    EXPECT_THAT(errors()[0], HasSubstr(c.error));
  }
}

TEST_F(SignIn, EveryRequestCarriesAFreshS256ChallengeWhoseVerifierOnlyTheExchangeSends) {
  test_browser b;
  // Both start in one browser, so the second pending sign-in replaces the first and is the one
  // finished below.
  const authorization first = connect(b), second = connect(b);
  EXPECT_EQ(first.challenge_method, "S256");
  // A SHA-256 digest has 32 bytes, or 256 bits; at six bits a character, base64url without padding
  // needs 43 characters.
  EXPECT_EQ(first.challenge.size(), 43u);
  EXPECT_EQ(first.nonce.size(), 43u);
  EXPECT_NE(first.challenge, second.challenge);
  EXPECT_NE(first.nonce, second.nonce);
  EXPECT_NE(first.state, second.state);

  issue("code-pkce", valid_claims("alice@example.org"), second);
  EXPECT_EQ(callback(b, second.state, "code-pkce").status, 302u);
  // One verifier in the provider's record, although two sign-ins were started: starting one sends
  // none.
  ASSERT_EQ(provider->code_verifiers().size(), 1u);
  const std::string verifier = provider->code_verifiers()[0];
  EXPECT_EQ(platform::oidc::pkce_challenge(verifier), second.challenge);
  EXPECT_THAT(second.location, Not(HasSubstr(verifier)));
  EXPECT_THAT(user(b).body, HasSubstr("alice@example.org"));
}

TEST_F(SignIn, TheIDTokenMustCarryTheRequestsNonce) {
  struct Case {
    const char* what;
    // Gets the claims to change, then this browser's request and another browser's, from which a
    // case may take the nonce.
    std::function<void(json::object&, const authorization&, const authorization&)> nonce;
    bool signed_in;
  } cases[] = {
      {"its own nonce",
       [](json::object& c, const authorization& a, const authorization&) { c["nonce"] = a.nonce; },
       true},
      {"no nonce",
       [](json::object& c, const authorization&, const authorization&) { c.erase("nonce"); },
       false},
      {"another request's nonce",
       [](json::object& c, const authorization&, const authorization& other) {
         c["nonce"] = other.nonce;
       },
       false},
      {"a nonce cut short",
       [](json::object& c, const authorization& a, const authorization&) {
         // Without its first character the value is still the tail of the right nonce, 42 of 43
         // characters, so any comparison looser than equality would let it pass.
         c["nonce"] = a.nonce.substr(1);
       },
       false},
  };
  for (const Case& c : cases) {
    clear_printed();
    test_browser other_browser, b;
    // Started in a browser of its own, so that its cookie does not replace the pending sign-in
    // that b needs for its callback.
    const authorization other = connect(other_browser);
    const authorization a = connect(b);
    json::object claims = valid_claims("nancy@example.org");
    c.nonce(claims, a, other);
    const std::string code = std::string("code-") + c.what;
    // Set directly, since issue() would put the right nonce back into the claims.
    issue_answer(code, answer(json::string(id_token(claims))), a);
    expect_outcome(b, callback(b, a.state, code), c.signed_in, "Sign-in failed", "nonce", c.what);
  }
}

TEST_F(SignIn, ACallbackNamingAnotherIssuerIsRefusedBeforeTheExchange) {
  // An empty iss stands for a callback without the parameter, which is accepted. When it is
  // present it must equal the issuer to the last character.
  for (const auto& [iss, signed_in] : {std::pair{std::string(), true},
                                       {issuer_url(), true},
                                       {issuer_url() + "/", false},
                                       {"http://evil.example/dex", false}}) {
    clear_printed();
    test_browser b;
    const authorization a = connect(b);
    const std::string code = "code-iss-" + std::to_string(++codes);
    // A valid code and token are ready in the refused cases too, so iss is the only thing that can
    // cause the refusal.
    issue(code, valid_claims("ian@example.org"), a);
    // Counted just before the callback, because the accepted cases have already added exchanges of
    // their own.
    const auto exchanges = provider->token_requests().size();
    client_response r = callback(b, a.state, code, iss.empty() ? "" : "&iss=" + query_escape(iss));
    if (signed_in) {
      EXPECT_EQ(r.status, 302u) << iss;
      continue;
    }
    expect_failure_page(r, 400, "Sign-in failed");
    EXPECT_EQ(provider->token_requests().size(), exchanges) << "the code went nowhere: " << iss;
    ASSERT_EQ(errors().size(), 1u) << iss;
    EXPECT_THAT(errors()[0], HasSubstr("another issuer"));
    expect_not_signed_in(b, user(b));
  }
}

// An attacker who got hold of the victim's code presents it with a sign-in of their own: the
// verifier of their pending sign-in does not fit the code's challenge, and the nonce of their
// request is not in the victim's token even where a provider does not check PKCE.
TEST_F(SignIn, AnInjectedCodeDoesNotSignTheAttackerIn) {
  for (const bool provider_checks_pkce : {true, false}) {
    clear_printed();
    // With the check on, the provider itself refuses the exchange. With it off, the portal
    // receives a properly signed token and has to refuse it by its nonce, hence the two different
    // error texts.
    provider->behave({.check_pkce = provider_checks_pkce});
    test_browser victim, attacker;
    const authorization victims = connect(victim);
    const std::string code = provider_checks_pkce ? "code-victim-1" : "code-victim-2";
    issue(code, valid_claims("victim@example.org"), victims);
    const authorization attackers = connect(attacker);
    client_response r = callback(attacker, attackers.state, code);
    expect_failure_page(r, 400, "Sign-in failed");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0],
                HasSubstr(provider_checks_pkce ? "PKCE verification failed" : "nonce"));
    expect_not_signed_in(attacker, user(attacker));
    EXPECT_THAT(user(attacker).body, Not(HasSubstr("victim@example.org")));
    // The code still works where it belongs.
    EXPECT_EQ(callback(victim, victims.state, code).status, 302u);
    // In the round without the PKCE check this code has now been exchanged twice, so the test
    // leans on a provider that lets a code be used again.
    EXPECT_THAT(user(victim).body, HasSubstr("victim@example.org"));
  }
}

TEST_F(SignIn, AnAddressTheProviderCallsUnverifiedSignsNobodyIn) {
  struct Case {
    const char* what;
    // The text "true" is refused although it reads like a yes: only the boolean true, or no claim
    // at all, lets the address pass.
    json::value verified;  // null: no claim
    bool signed_in;
  } cases[] = {
      {"verified", true, true},
      {"no claim", nullptr, true},
      {"not verified", false, false},
      {"not a boolean", "true", false},
  };
  for (const Case& c : cases) {
    clear_printed();
    test_browser b;
    json::object claims = valid_claims("vera@example.org");
    // Removed first, so that a null case really sends no claim, whatever valid_claims() put there.
    claims.erase("email_verified");
    if (!c.verified.is_null()) claims["email_verified"] = c.verified;
    expect_outcome(b, sign_in_with(b, claims), c.signed_in, "Address not verified", "not verified",
                   c.what);
  }
}

TEST_F(SignIn, ATokenForSeveralAudiencesMustBeIssuedToUs) {
  struct Case {
    const char* what;
    // With several audiences azp must be there and name us; with ours alone it may be missing, but
    // if it is present it must still be ours.
    json::value aud, azp;  // azp null: no claim
    bool signed_in;
  } cases[] = {
      {"ours alone", "zunova-search", nullptr, true},
      {"ours alone, azp ours", "zunova-search", "zunova-search", true},
      {"ours among others, azp ours", json::array{"other-app", "zunova-search"}, "zunova-search",
       true},
      {"ours among others, no azp", json::array{"other-app", "zunova-search"}, nullptr, false},
      {"ours among others, azp theirs", json::array{"other-app", "zunova-search"}, "other-app",
       false},
      {"ours alone, azp theirs", "zunova-search", "other-app", false},
  };
  for (const Case& c : cases) {
    clear_printed();
    test_browser b;
    json::object claims = valid_claims("aza@example.org");
    claims["aud"] = c.aud;
    if (!c.azp.is_null()) claims["azp"] = c.azp;
    expect_outcome(b, sign_in_with(b, claims), c.signed_in, "Sign-in failed", "authorized party",
                   c.what);
  }
}

TEST_F(SignIn, TheAddressAndSubjectAreEscapedOnThePages) {
  test_browser b;
  const authorization a = connect(b);
  json::object claims = valid_claims("<script>alert(1)</script>@example.org");
  claims["sub"] = "<b>sub</b>";
  issue("code-escaped", claims, a);
  ASSERT_EQ(callback(b, a.state, "code-escaped").status, 302u);
  // The header shows the address on public pages as well, hence three paths. Asking for the
  // escaped form too keeps a page that merely leaves the address out from passing.
  for (const char* path : {"/user", "/", "/login"}) {
    client_response page = b.get(portal->url(path));
    EXPECT_EQ(page.status, 200u) << path;
    EXPECT_THAT(page.body, Not(HasSubstr("<script>alert(1)</script>"))) << path;
    EXPECT_THAT(page.body, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;@example.org")) << path;
  }
  EXPECT_THAT(user(b).body, HasSubstr("&lt;b&gt;sub&lt;/b&gt;"));
}

TEST_F(SignIn, CallbackReadsItsParametersFromAFormPostToo) {
  test_browser b;
  const authorization a = connect(b);
  issue("code-post", valid_claims("poster@example.org"), a);
  // Only the transport differs: the state in the body must still fit the pending cookie that
  // connect() left in the browser.
  client_response r = b.post_form(portal->url("/oidc-callback"),
                                  "state=" + query_escape(a.state) + "&code=code-post");
  EXPECT_EQ(r.status, 302u);
  EXPECT_THAT(user(b).body, HasSubstr("poster@example.org"));
}

TEST_F(SignIn, CallbackWithoutTheMatchingStateIs400AndExchangesNothing) {
  test_browser stranger;
  // This browser has no pending sign-in at all, so there is nothing a state could fit.
  expect_failure_page(callback(stranger, "made-up", "code-1"), 400, "Sign-in expired");

  test_browser b;
  // The callback's address does not carry next, so the retry link checked below can only have it
  // from the pending sign-in.
  const authorization a = connect(b, "/oidc?next=%2Fmap");
  issue("code-1", valid_claims("alice@example.org"), a);
  client_response wrong = callback(b, a.state.substr(0, a.state.size() - 1) + "x", "code-1");
  expect_failure_page(wrong, 400, "Sign-in expired", {"code-1", a.state});
  EXPECT_THAT(wrong.body, HasSubstr("href=\"/oidc?next=%2Fmap\""))
      << "tries again for the same page";
  EXPECT_EQ(callback(b, a.state, "code-1").status, 400u)
      << "the pending sign-in is gone after one try";
  // An empty state must not count as fitting a pending sign-in that is no longer there.
  EXPECT_EQ(callback(b, "", "code-1").status, 400u);
  // The state is judged before the code is used: no token request goes out, and unlike a failed
  // exchange nothing is printed.
  EXPECT_TRUE(provider->token_requests().empty());
  EXPECT_TRUE(errors().empty());
  expect_not_signed_in(b, user(b));
}

TEST_F(SignIn, ThePendingSignInIsASealedCookieForTheCallbackAlone) {
  test_browser b;
  client_response r = b.get(portal->url("/oidc"));
  ASSERT_EQ(r.status, 302u);
  std::vector<std::string> cookies;
  // Every field is looked at, since an answer may set several cookies and a second one would be a
  // fault here. Field names have no fixed case in HTTP, hence strcasecmp.
  for (const auto& [field, value] : r.headers) {
    if (strcasecmp(field.c_str(), "set-cookie") == 0) cookies.push_back(value);
  }
  ASSERT_EQ(cookies.size(), 1u) << "no session is opened for a pending sign-in";
  EXPECT_THAT(cookies[0], StartsWith("zuscout_signin="));
  // Lax, because the callback arrives as a navigation from the provider's site, on which a browser
  // would leave out a Strict cookie. The path keeps it away from all other pages, and 600 seconds
  // are the ten minutes a pending sign-in lasts.
  EXPECT_THAT(cookies[0], HasSubstr("; Path=/oidc-callback; Max-Age=600; HttpOnly; SameSite=Lax"));
  EXPECT_EQ(b.cookie_value("zuscoutsession"), std::nullopt);

  const std::string state = query_param(r.header("Location"), "state");
  std::string sealed = *b.cookie_value("zuscout_signin");
  // A becomes B and anything else becomes A, so the character changes whatever it was, and the
  // result stays within the base64url alphabet.
  sealed[3] = sealed[3] == 'A' ? 'B' : 'A';
  // The good cookie has to go first, or the browser could send it along with the altered one.
  b.forget_cookies();
  b.set_cookie(portal->url("/"), "zuscout_signin", sealed);
  expect_failure_page(callback(b, state, "code-x"), 400, "Sign-in expired");
}

// The cookie carries the state, the nonce and the PKCE verifier, none of them readable: not in
// its text, nor in what a base64url reading of it at any offset gives, as text or as the
// random bytes the text spells.
TEST_F(SignIn, ThePendingCookieHidesTheStateNonceAndVerifier) {
  test_browser b;
  const authorization a = connect(b);
  // Copied now, while the browser still holds it; the callback below uses the pending sign-in up.
  const std::string sealed = *b.cookie_value("zuscout_signin");
  issue("code-hidden", valid_claims("alice@example.org"), a);
  // The sign-in is completed because the test learns the verifier only from the provider's record
  // of the exchange.
  ASSERT_EQ(callback(b, a.state, "code-hidden").status, 302u);
  ASSERT_EQ(provider->code_verifiers().size(), 1u);
  std::vector<std::string> readings = {sealed};
  // Base64url writes three bytes as four characters, so a value inside may start at any of four
  // positions. Leaving out up to three characters at either end tries them all; pieces that do not
  // decode are passed over.
  for (std::size_t skip = 0; skip < 4; ++skip) {
    for (std::size_t cut = 0; cut < 4; ++cut) {
      if (auto bytes =
              platform::text::base64url_decode(sealed.substr(skip, sealed.size() - skip - cut)))
        readings.push_back(*bytes);
    }
  }
  // If nothing had decoded, the search below would cover the cookie's text alone and prove much
  // less.
  ASSERT_GT(readings.size(), 1u);
  for (const std::string& secret : {a.state, a.nonce, provider->code_verifiers()[0]}) {
    // Only the beginning of each value is searched for, so that a part of it would be found as
    // well. The 40 characters, a multiple of four, decode to 30 bytes, of which the first nine are
    // used.
    std::vector<std::string> forms = {secret.substr(0, 12)};
    if (auto raw = platform::text::base64url_decode(secret.substr(0, 40)))
      forms.push_back(raw->substr(0, 9));
    for (const auto& reading : readings)
      for (const auto& form : forms) EXPECT_EQ(reading.find(form), std::string::npos) << secret;
  }
}

// A callback replayed with the cookie it came with, from the same browser or another, finds
// its state taken: refused before any exchange, however the first one ended.
TEST_F(SignIn, AReplayedCallbackIsRefused) {
  for (const bool first_signs_in : {true, false}) {
    SCOPED_TRACE(first_signs_in ? "after a sign-in" : "after a failed exchange");
    clear_printed();
    test_browser b;
    const authorization a = connect(b);
    const std::string sealed = *b.cookie_value("zuscout_signin");
    // The provider does not know the second code, so that exchange fails with 400; the state is
    // used up all the same.
    const std::string code = first_signs_in ? "code-replayed" : "code-nobody-issued";
    if (first_signs_in) issue(code, valid_claims("alice@example.org"), a);
    EXPECT_EQ(callback(b, a.state, code).status, first_signs_in ? 302u : 400u);
    const auto exchanges = provider->code_verifiers().size();
    test_browser other;
    for (test_browser* replaying : {&b, &other}) {
      // Both browsers present the genuine cookie with the state that fits it. Nothing in the
      // request sets it apart from the first one, so the portal itself has to remember that the
      // state was taken.
      replaying->set_cookie(portal->url("/"), "zuscout_signin", sealed);
      expect_failure_page(callback(*replaying, a.state, code), 400, "Sign-in expired");
    }
    EXPECT_EQ(provider->code_verifiers().size(), exchanges) << "no second exchange";
  }
}

TEST_F(SignIn, APendingSignInLastsTenMinutes) {
  const auto now = std::chrono::system_clock::now();
  // One second to either side of the limit of 600: at 599 the pending sign-in still counts, at 601
  // it does not.
  for (const auto& [age, accepted] :
       {std::pair{std::chrono::seconds(599), true}, {std::chrono::seconds(601), false}}) {
    clear_printed();
    test_browser b;
    const controllers::PendingSignIn pending = controllers::NewPendingSignIn("");
    // The test seals the cookie itself, under the portal's key and with a time in the past, so it
    // need not wait ten minutes.
    b.set_cookie(portal->url("/"), "zuscout_signin",
                 controllers::SealPendingSignIn(pending, pending_key, now - age));
    test_browser starter;
    connect(starter);  // the sign-in clients are set
    // Neither case can end signed in, as no such code was issued. The page tells them apart:
    // "failed" comes after an exchange was tried, "expired" before it.
    client_response r = callback(b, pending.State, "code-unknown");
    if (accepted) {
      expect_failure_page(r, 400, "Sign-in failed");  // the state fitted: on to the exchange
      EXPECT_THAT(errors(), Contains(HasSubstr("unknown code")));
    } else {
      expect_failure_page(r, 400, "Sign-in expired");
      EXPECT_TRUE(errors().empty());
    }
  }
}

TEST_F(SignIn, CancellingAtTheProviderIs400WithTheWayBack) {
  test_browser b;
  // A complete sign-in comes first, so that the end of the test can show that a cancelled one
  // leaves it standing.
  ASSERT_EQ(sign_in(b, "alice@example.org").status, 302u);
  clear_printed();
  const authorization a = connect(b, "/oidc?next=%2Fschedule");
  // Written out by hand, since callback() always sends a code parameter and a cancelled sign-in
  // has none.
  client_response r = b.get(portal->url("/oidc-callback?error=access_denied&error_description=" +
                                        query_escape("End-User aborted interaction") +
                                        "&state=" + query_escape(a.state)));
  // The description comes from the request, so anyone could write it; the page must not repeat it.
  expect_failure_page(r, 400, "Sign-in cancelled", {"End-User aborted"});
  EXPECT_THAT(r.body, HasSubstr("href=\"/oidc?next=%2Fschedule\""));
  EXPECT_THAT(r.body, HasSubstr("href=\"/schedule\">Back to the schedule</a>"));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_THAT(errors()[0], HasSubstr("authorization code is empty"));
  client_response page = user(b);
  EXPECT_EQ(page.status, 200u) << "the earlier sign-in stands";
  EXPECT_THAT(page.body, HasSubstr("alice@example.org"));
}

TEST_F(SignIn, AProviderGoneBeforeTheExchangeIs502WithTheWayBack) {
  test_browser b;
  const authorization a = connect(b, "/oidc?next=%2Fworkspace");
  clear_printed();
  // Gone between the start and the callback: the portal already has the configuration, so it is
  // the token request that fails. A provider out of reach gives 502, while one that answers and
  // refuses gives 400.
  provider.reset();
  client_response r = callback(b, a.state, "code-never-exchanged");
  expect_failure_page(r, 502, "Sign-in unavailable");
  EXPECT_THAT(r.body, HasSubstr("href=\"/workspace\">Back to your workspace</a>"));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_THAT(errors()[0], HasSubstr("cannot fetch token"));
  expect_not_signed_in(b, user(b));
}

TEST_F(SignIn, CallbackWithoutCodeIs400AndKeepsTheEarlierSignIn) {
  test_browser b;
  ASSERT_EQ(sign_in(b, "alice@example.org").status, 302u);
  clear_printed();
  // The state is a fresh one that fits, so the empty code is the only thing wrong with this
  // callback.
  expect_failure_page(callback(b, connect(b).state, ""), 400, "Sign-in failed");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_THAT(errors()[0], HasSubstr("authorization code is empty"));
  client_response page = user(b);
  EXPECT_EQ(page.status, 200u);
  EXPECT_THAT(page.body, HasSubstr("alice@example.org"));
}

TEST_F(SignIn, TokenAnswersThatDoNotVerifyAnswer400AndStoreNothing) {
  struct Case {
    const char* what;
    // Builds the token endpoint's answer from claims that already hold the request's nonce, so
    // that each case spoils one thing only.
    std::function<json::object(const json::object& claims)> response;
    std::string error;
  };
  auto with = [](std::string_view key, json::value v) {
    // Captured by value, because the returned function outlives this call. The key is only a view,
    // so callers must pass a text that lives on, such as a literal.
    return [key, v](const json::object& claims) {
      json::object c = claims;
      c[key] = v;
      return c;
    };
  };
  auto signed_answer = [this](std::function<json::object(const json::object&)> change,
                              bool forged = false) {
    // The claims are changed before the token is signed. Unless forged is set, the altered token
    // has a good signature and must be refused for its content.
    return [this, change, forged](const json::object& claims) {
      return answer(json::string(id_token(change(claims), forged)));
    };
  };
  auto same = [](const json::object& c) { return c; };
  // The iat of fresh claims serves as the present time, so exp = now - 5 lies five seconds in the
  // past.
  const auto now = valid_claims("")["iat"].as_int64();
  std::vector<Case> cases = {
      {"no id_token", [](const json::object&) { return answer(nullptr); }, "oidc: malformed jwt"},
      {"id_token not text", [](const json::object&) { return answer(42); }, "oidc: malformed jwt"},
      {"expired", signed_answer(with("exp", now - 5)), "token is expired"},
      {"foreign audience", signed_answer(with("aud", "other-client")), "expected audience"},
      {"other issuer", signed_answer(with("iss", json::string(issuer_url() + "/"))),
       "different provider"},
      {"bad signature", signed_answer(same, true), "failed to verify signature"},
      {"no access token",
       [&](const json::object& claims) {
         // The ID token itself is good here; the answer merely lacks the access token, so that
         // alone must be enough to refuse it.
         return json::object{{"id_token", id_token(claims)}};
       },
       "missing access_token"},
  };
  for (Case& c : cases) {
    clear_printed();
    const std::string code = std::string("code-") + c.what;
    test_browser b;
    const authorization a = connect(b);
    json::object claims = valid_claims("mallory@example.org");
    claims["nonce"] = a.nonce;
    issue_answer(code, c.response(claims), a);
    // The list holds the tokens of all cases so far, this one's included, and none of them may
    // show on the page.
    expect_failure_page(callback(b, a.state, code), 400, "Sign-in failed", tokens);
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
    test_browser b;
    const authorization a = connect(b);
    issue(code, claims, a);
    client_response r = callback(b, a.state, code);
    // The token verifies, so the callback ends like a successful sign-in even without a usable
    // address; it is /user that then sends the browser to /login.
    EXPECT_EQ(r.status, 302u) << c.what;
    EXPECT_EQ(r.header("Location"), "/user") << c.what;
    if (c.signed_in) {
      EXPECT_THAT(user(b).body, HasSubstr("dora@example.org")) << c.what;
    } else {
      expect_not_signed_in(b, user(b));
    }
  }
  // Checked once for all cases: a claim of the wrong type counts as missing and is not reported as
  // an error.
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
  for (int i = 0; i < browsers; ++i) emails.push_back("user" + std::to_string(i) + "@example.org");
  // Given its full size beforehand, so that each thread writes an element of its own and no lock
  // is needed.
  std::vector<client_response> pages(browsers);
  std::vector<std::thread> threads;
  for (int i = 0; i < browsers; ++i) {
    // The index i is captured by value; through a reference the threads would read the loop's
    // counter while it moves on.
    threads.emplace_back([&, i] {
      test_browser b;
      for (int round = 0; round < 3; ++round) connect(b);  // more swaps under way
      const std::string code = "code-parallel-" + std::to_string(i);
      const authorization a = connect(b);
      issue(code, valid_claims(emails[i]), a);
      callback(b, a.state, code);
      pages[i] = user(b);
    });
  }
  // All threads must have ended before the pages are read and the gathered lines are searched.
  for (auto& t : threads) t.join();
  for (int i = 0; i < browsers; ++i) {
    EXPECT_EQ(pages[i].status, 200u) << emails[i];
    EXPECT_THAT(pages[i].body, HasSubstr(emails[i]));
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(SignIn, TheSessionIdChangesAtSignIn) {
  test_browser b;
  ASSERT_EQ(sign_in(b, "alice@example.org").status, 302u);
  const std::string before = b.cookie_value("zuscoutsession").value_or("");
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(sign_in(b, "bob@example.org").status, 302u);
  const std::string after = b.cookie_value("zuscoutsession").value_or("");
  EXPECT_FALSE(after.empty());
  EXPECT_NE(before, after);

  test_browser old;  // holds the id the session had before the second sign-in
  old.set_cookie(portal->url("/"), "zuscoutsession", before);
  expect_not_signed_in(old, user(old));
  test_browser planted;  // an id the server never handed out is not adopted by a sign-in
  planted.set_cookie(portal->url("/"), "zuscoutsession", "chosen-by-an-attacker");
  ASSERT_EQ(sign_in(planted, "carol@example.org").status, 302u);
  EXPECT_NE(planted.cookie_value("zuscoutsession"), "chosen-by-an-attacker");
  test_browser attacker;
  // It is not enough that the sign-in got another id: the planted one must not have become valid
  // either, for whoever presents it.
  attacker.set_cookie(portal->url("/"), "zuscoutsession", "chosen-by-an-attacker");
  expect_not_signed_in(attacker, user(attacker));
  // The other browsers' attempts with old and invented ids have not disturbed the session that is
  // really signed in.
  EXPECT_EQ(user(b).status, 200u);
}

TEST_F(SignIn, ClientAuthenticationFallsBackToTheFormAndRemembersIt) {
  // HTTP Basic is tried first and the form second. A way that worked is used straight away the
  // next time, so the second case goes basic, form, then form alone; where both were refused, both
  // are tried again.
  struct Case {
    // Each case has a token path of its own. The portal is the same throughout, and what it learnt
    // in the case before must not decide the order of tries here.
    provider_behaviour behaviour;
    // The provider's whole list after the first and after the second sign-in, so second begins
    // with the entries of first.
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
       400},
  };
  for (const Case& c : cases) {
    provider.reset();  // one provider on the port at a time
    // A new provider also begins with an empty list of token requests, which the exact comparisons
    // below rely on.
    provider = std::make_unique<fake_provider>(secret, *keys);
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
    // The redirect of a GET may carry a body for the reader, so an empty one is demanded of the
    // other methods alone.
    if (std::string_view(method) != "GET") {
      EXPECT_EQ(r.body, "") << method;
    }
    EXPECT_THAT(r.body, Not(HasSubstr("Your account"))) << method;
  }
  test_browser pending;  // a browser that holds only a pending sign-in
  connect(pending);
  expect_not_signed_in(pending, user(pending));
}

TEST_F(SignIn, SignedInBrowserGetsThePageAndOtherVerbsAre405) {
  test_browser b;
  sign_in(b, "alice@example.org");
  client_response page = user(b);
  EXPECT_EQ(page.status, 200u);
  EXPECT_THAT(page.body, HasSubstr("Your account"));
  EXPECT_THAT(page.body, HasSubstr("<code id=\"login-subject\">user-1</code>"));
  // The guard lets this browser through, so the page's own answer to a wrong method shows; without
  // a sign-in the same POST gets the redirect to /login.
  client_response post = b.post_form(portal->url("/user"), "");
  EXPECT_EQ(post.status, 405u);
  EXPECT_EQ(post.body, "Method Not Allowed");
}

TEST_F(SignIn, TheHeaderKnowsWhoIsSignedIn) {
  test_browser b;
  client_response anonymous = b.get(portal->url("/map"));
  EXPECT_THAT(anonymous.body, HasSubstr("href=\"/oidc?next=%2Fmap\">Sign in</a>"));
  EXPECT_THAT(anonymous.body, Not(HasSubstr(">Sign out</button>")));
  ASSERT_EQ(sign_in(b, "alice@example.org").status, 302u);
  // The list includes a page that does not exist, because the error page has to show the same
  // header.
  for (const char* path : {"/map", "/", "/login", "/user", "/no-such-page"}) {
    client_response page = b.get(portal->url(path));
    EXPECT_THAT(page.body,
                HasSubstr("<span class=\"signed-in-as text-truncate\">alice@example.org</span>"))
        << path;
    EXPECT_THAT(page.body, HasSubstr("<form method=\"post\" action=\"/logout\">")) << path;
    EXPECT_THAT(page.body, Not(HasSubstr(">Sign in</a>"))) << path;
  }
  EXPECT_THAT(b.get(portal->url("/login")).body, HasSubstr("You are signed in"));
}

// Where "Sign in" was clicked, the callback goes back to; anything but a local path falls
// back to the user page.
TEST_F(SignIn, TheCallbackReturnsToTheLocalPageTheSignInStartedFrom) {
  // The loop escapes next once, so /%2F%2Fevil reaches the portal with its own escapes intact and
  // would become ///evil only if decoded again. The backslash cases are there because browsers
  // read a backslash in such an address as a slash.
  const struct {
    std::string next, landing;
  } cases[] = {
      {"", "/user"},
      {"/search?q=forecaster", "/search?q=forecaster"},
      {"/details/data/7", "/details/data/7"},
      {"/search?q=caf\xc3\xa9 au lait", "/search?q=caf%C3%A9%20au%20lait"},
      {"//evil", "/user"},
      {"//evil.example/x", "/user"},
      {"/\\evil", "/user"},
      {"\\\\evil", "/user"},
      {"https://evil", "/user"},
      {"HTTPS://evil", "/user"},
      {"/%2F%2Fevil", "/user"},
      {"/%5Cevil", "/user"},
      {"javascript:alert(1)", "/user"},
      {"/\r\nSet-Cookie: x=1", "/user"},
      {"evil", "/user"},
  };
  for (const auto& c : cases) {
    test_browser b;
    client_response r = sign_in(b, "nelly@example.org", "/oidc?next=" + query_escape(c.next));
    EXPECT_EQ(r.status, 302u) << c.next;
    // An accepted page may still be rewritten: the two bytes of é become %C3%A9 and a space %20,
    // while the ? and = that give the address its form stay.
    EXPECT_EQ(r.header("Location"), c.landing) << c.next;
  }
  // The login page's own link carries its next along.
  test_browser b;
  EXPECT_THAT(b.get(portal->url("/login?next=%2Fmap")).body,
              HasSubstr("href=\"/oidc?next=%2Fmap\""));
  // An unfit next is already dropped from the link, leaving it empty, and an empty next lands on
  // /user.
  EXPECT_THAT(b.get(portal->url("/login?next=%2F%2Fevil")).body, HasSubstr("href=\"/oidc?next=\""));
}

TEST_F(SignIn, SigningOutEndsTheSessionHereAndAtTheProvider) {
  test_browser b;
  ASSERT_EQ(sign_in(b, "alice@example.org").status, 302u);
  // The id and the token are noted while signed in; one is tried again after the sign-out, the
  // other is compared with the hint sent to the provider.
  const std::string session_id = *b.cookie_value("zuscoutsession");
  const std::string token = tokens.back();

  // A GET only asks. The session has to survive it, or the POST below would have no ID token to
  // send to the provider.
  client_response confirm = b.get(portal->url("/logout"));
  EXPECT_EQ(confirm.status, 200u);
  EXPECT_THAT(confirm.body, HasSubstr("Sign out?"));

  client_response r = b.post_form(portal->url("/logout"), "");
  EXPECT_EQ(r.status, 303u);
  const std::string location = r.header("Location");
  EXPECT_THAT(location, StartsWith(issuer_url() + "/session/end?"));
  EXPECT_EQ(query_param(location, "id_token_hint"), token);
  EXPECT_EQ(query_param(location, "post_logout_redirect_uri"),
            "http://" + sign_in_host() + ":8080/");
  EXPECT_EQ(query_param(location, "client_id"), "zunova-search");
  EXPECT_EQ(b.cookie_value("zuscoutsession"), std::nullopt) << "the cookie is expired";
  expect_not_signed_in(b, user(b));

  test_browser replay;  // the old id is worth nothing now
  replay.set_cookie(portal->url("/"), "zuscoutsession", session_id);
  expect_not_signed_in(replay, user(replay));
  EXPECT_THAT(b.get(portal->url("/logout")).body, HasSubstr("You are not signed in"));
}

// Signing out comes back to the page it was asked from when a browser signed out may see it:
// through the provider, which names it in "state", or at once without an end-session endpoint.
TEST_F(SignIn, SigningOutReturnsToThePublicPageItStartedFrom) {
  // Providers accept only return addresses registered with them, so this one address serves for
  // every page and the page itself travels in state.
  const std::string done = "http://" + sign_in_host() + ":8080/logout/done";
  const struct {
    std::string next, through, landing;
  } cases[] = {
      {"/search?q=x&kind=data", done, "/search?q=x&kind=data"},
      {"/user", "http://" + sign_in_host() + ":8080/", "/"},
      {"https://evil.example/", "http://" + sign_in_host() + ":8080/", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.next);
    test_browser b;
    ASSERT_EQ(sign_in(b, "alice@example.org").status, 302u);
    client_response r = b.post_form(portal->url("/logout"), "next=" + query_escape(c.next));
    ASSERT_EQ(r.status, 303u);
    const std::string location = r.header("Location");
    EXPECT_EQ(query_param(location, "post_logout_redirect_uri"), c.through);
    // In the other cases the provider is given the home page itself, so there is no page to pass
    // on and no further step to play.
    if (c.through == done) {
      EXPECT_EQ(query_param(location, "state"), c.next);
      client_response back = b.get(portal->url("/logout/done?state=" + query_escape(c.next)));
      EXPECT_EQ(back.status, 303u);
      EXPECT_EQ(back.header("Location"), c.landing);
    }
  }
  // The page that passes on leads only to public pages of this site.
  test_browser b;
  // Anybody can open this address with a state of their own, so the page has to judge it afresh
  // and not rely on the check made at /logout.
  for (const char* state : {"%2Fuser", "https%3A%2F%2Fevil.example%2F", "%2F%2Fevil.example", ""})
    EXPECT_EQ(b.get(portal->url(std::string("/logout/done?state=") + state)).header("Location"),
              "/")
        << state;

  // An empty path means a provider without an end-session endpoint. It is set before the sign-in,
  // because the portal reads the configuration when a sign-in starts.
  provider->behave({.end_session_path = ""});
  test_browser direct;
  ASSERT_EQ(sign_in(direct, "alice@example.org").status, 302u);
  client_response r = direct.post_form(portal->url("/logout"), "next=%2Fmap");
  EXPECT_EQ(r.status, 303u);
  EXPECT_EQ(r.header("Location"), "/map");
}

TEST_F(SignIn, SigningOutWithoutAProviderEndpointGoesHome) {
  provider->behave({.end_session_path = ""});
  test_browser b;
  ASSERT_EQ(sign_in(b, "alice@example.org").status, 302u);
  client_response r = b.post_form(portal->url("/logout"), "");
  EXPECT_EQ(r.status, 303u);
  EXPECT_EQ(r.header("Location"), "/");
  expect_not_signed_in(b, user(b));

  test_browser anonymous;  // nothing to end: home all the same
  EXPECT_EQ(anonymous.post_form(portal->url("/logout"), "").header("Location"), "/");
}

TEST_F(SignIn, SigningOutIsRefusedToOtherSites) {
  // A foreign Origin is enough for a refusal without any Sec-Fetch-Site, and even same-site is
  // refused: only the portal's own origin may sign a browser out.
  const struct {
    const char *header, *value;
    unsigned status;
  } cases[] = {
      {"Sec-Fetch-Site", "cross-site", 403},
      {"Sec-Fetch-Site", "same-site", 403},
      {"Origin", "http://evil.example", 403},
      {"Sec-Fetch-Site", "same-origin", 303},
  };
  for (const auto& c : cases) {
    test_browser b;
    ASSERT_EQ(sign_in(b, "alice@example.org").status, 302u);
    platform::http::client_request req;
    req.method = "POST";
    req.url = portal->url("/logout");
    req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {c.header, c.value}};
    req.has_body = true;
    client_response r = b.send(req);
    EXPECT_EQ(r.status, c.status) << c.header << ": " << c.value;
    // The status alone would not do: after a refusal the session must still open /user, and after
    // an accepted sign-out it must not.
    EXPECT_EQ(user(b).status, c.status == 403 ? 200u : 302u) << c.header << ": " << c.value;
  }
}

// The same sign-in against portals whose session store is set up by each test, on a clock
// the test moves.
class SessionLimits : public SignIn {
 protected:
  // Hides the version in SignIn, so the suite makes only the keys and no shared portal; each test
  // builds its own with start().
  static void SetUpTestSuite() { keys = std::make_unique<provider_keys>(); }
  static void TearDownTestSuite() { keys.reset(); }
  // SignIn::SetUp() is left out on purpose: it takes printed lines from the portal, which does not
  // exist until start() is called.
  void SetUp() override { provider = std::make_unique<fake_provider>(secret, *keys); }
  void TearDown() override {
    // The inherited check reads the portal's lines, so it has to run before the portal is deleted.
    // For the same reason every test here must call start().
    SignIn::TearDown();
    delete portal;
    portal = nullptr;
  }
  void start(platform::web::session_options sessions) {
    platform::web::settings settings = portal_settings();
    settings.session = std::move(sessions);
    portal = signing_in_portal(std::move(settings));
  }
  // Tests hand its reader to the portal. TearDown() deletes the portal before the fixture's
  // members go, so the clock outlives its user.
  manual_steady_clock clock;
};

TEST_F(SessionLimits, StartingSignInsStoresNothingAndEvictsNobody) {
  // Room for 50 sessions against 10,000 starts: if each start opened a session, alice's would soon
  // be pushed out.
  start({.max_sessions = 50});
  test_browser alice;
  ASSERT_EQ(sign_in(alice, "alice@example.org").status, 302u);
  ASSERT_EQ(portal->session_count(), 1u);

  constexpr int threads = 8, each = 1250;  // 10,000 anonymous sign-in starts
  std::atomic<int> redirected{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (int i = 0; i < each; ++i) {
        // Asked of the portal directly, without a test_browser to carry cookies, so each request
        // is a new stranger. The counter is atomic because eight threads raise it.
        if (portal->get("/oidc").status == 302) ++redirected;
      }
    });
  }
  for (auto& t : pool) t.join();
  EXPECT_EQ(redirected, threads * each);
  EXPECT_EQ(portal->session_count(), 1u);
  client_response page = user(alice);
  EXPECT_EQ(page.status, 200u);
  EXPECT_THAT(page.body, HasSubstr("alice@example.org"));
}

TEST_F(SessionLimits, AnIdleSessionIsGoneAtTheNextRequest) {
  start({.max_idle = std::chrono::seconds(1), .clock = clock.reader()});
  test_browser b;
  ASSERT_EQ(sign_in(b, "alice@example.org").status, 302u);
  // The clock is moved, not waited for: 1.3 seconds without a request against a limit of one
  // second.
  clock.advance(std::chrono::milliseconds(1300));
  expect_not_signed_in(b, user(b));
  EXPECT_EQ(portal->session_count(), 0u) << "dropped by that request, not by a sweep";
}

TEST_F(SessionLimits, ABusySessionEndsAtItsLifetime) {
  // Requests at 1.5 and 3.0 seconds keep each gap below the idle limit of two. At 4.5 seconds the
  // gap is again only 1.5, so it can only be the lifetime of four seconds that ends the session.
  start({.max_idle = std::chrono::seconds(2),
         .max_lifetime = std::chrono::seconds(4),
         .clock = clock.reader()});
  test_browser b;
  ASSERT_EQ(sign_in(b, "alice@example.org").status, 302u);
  for (int i = 0; i < 2; ++i) {
    clock.advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(user(b).status, 200u) << "never idle for long, at " << (i + 1) * 1.5 << " s";
  }
  clock.advance(std::chrono::milliseconds(1500));
  expect_not_signed_in(b, user(b));
}

}  // namespace
