// Sign-in through the portal's real routes and controllers against the demo provider, driven
// through its development login screen the way a browser would.
#include "models/config.hpp"
#include "node_provider.hpp"
#include "platform/http/codec.hpp"
#include "test_browser.hpp"
#include "tests/support/in_process_portal.hpp"
#include "tests/support/sign_in_host.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace oidc_test;
using namespace test_support;
using platform::http::client_response;
using platform::http::query_escape;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::string secret = "node-secret-0123456789ab";

// One provider and one portal serve the whole suite. sign_in() plays the browser between them and
// notes in the per-test members what it met on the way; a test that swaps the portal with
// replace_secret() gets the usual one back from TearDown().
class DemoProviderSignIn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    provider = new node_provider(secret);
    portal = portal_with_secret(secret);
  }
  static void TearDownTestSuite() {
    delete portal;
    delete provider;
  }
  void TearDown() override {
    // Only a test that called replace_secret() needs a new portal; after the others the running
    // one stays, with its sessions.
    if (secret_replaced) {
      delete portal;
      portal = portal_with_secret(secret);
    }
  }

  static in_process_portal* portal_with_secret(const std::string& client_secret) {
    return new in_process_portal({.site = sign_in_at(sign_in_host(), client_secret)});
  }
  // The suite's portal holds another client secret until the test ends.
  void replace_secret(const std::string& client_secret) {
    // The old portal goes before the new one is built. The flag makes TearDown() restore the usual
    // secret even when a failed ASSERT ends the test early.
    delete portal;
    portal = portal_with_secret(client_secret);
    secret_replaced = true;
  }

  // From the portal's <target> (/oidc...) through the provider's login and consent screens,
  // back to the portal's callback (whose address the provider knows as port 8080 of the
  // sign-in host: the test sends it to the portal it runs instead). Returns the callback's
  // answer; the callback URL and whether the provider asked for a login are kept.
  client_response sign_in(test_browser& b, const std::string& login,
                          const std::string& target = "/oidc") {
    // Both records describe the latest call alone, so a second sign_in() in one test cannot read
    // the result of the first.
    asked_for_login = false;
    callback_seen.clear();
    client_response r = b.get(portal->url(target));
    EXPECT_EQ(r.status, 302u) << r.body;
    std::string url = r.header("Location");
    EXPECT_EQ(query_param(url, "code_challenge_method"), "S256");
    // Each turn deals with one answer: a redirect is followed, a login or consent page gets its
    // form. Twelve turns bound the walk, so a provider redirecting in circles fails the test
    // instead of hanging it.
    for (int step = 0; step < 12; ++step) {
      // Tested before the fetch, so the callback address is never requested as it stands.
      if (url.starts_with(callback_url())) return back_at_the_portal(b, url);
      r = b.get(url);
      if (r.status >= 300 && r.status < 400) {
        url = test_browser::resolve(url, r.header("Location"));
        continue;
      }
      EXPECT_EQ(r.status, 200u) << url << "\n" << r.body;
      std::string form;
      // Both screens come with status 200; the value of the prompt field tells them apart.
      if (r.body.find(R"(name="prompt" value="login")") != std::string::npos) {
        asked_for_login = true;
        if (cancel_at_login) {
          // Nothing is posted here. The next turn fetches the login page's address with /abort
          // added, which leads to a callback carrying an error instead of a code.
          url += "/abort";
          continue;
        }
        form = "prompt=login&login=" + query_escape(login) + "&password=anything";
      } else if (r.body.find(R"(name="prompt" value="consent")") != std::string::npos) {
        form = "prompt=consent";
      } else {
        ADD_FAILURE() << "unexpected provider page at " << url << ":\n" << r.body;
        break;
      }
      r = b.post_form(url, form);
      EXPECT_TRUE(r.status >= 300 && r.status < 400) << url << "\n" << r.body;
      url = test_browser::resolve(url, r.header("Location"));
    }
    ADD_FAILURE() << "the sign-in never came back to the portal";
    return {};
  }

  client_response back_at_the_portal(test_browser& b, const std::string& url) {
    callback_seen = url;
    // What follows the callback address, the query with its parameters, is put behind the portal's
    // own /oidc-callback.
    return b.get(portal->url("/oidc-callback" + url.substr(callback_url().size())));
  }

  bool secret_replaced = false;
  bool asked_for_login = false;
  bool cancel_at_login = false;
  std::string callback_seen;
  // Static because the suite's set-up runs without a fixture object. The suite owns both and
  // deletes them in TearDownTestSuite().
  static inline node_provider* provider = nullptr;
  static inline in_process_portal* portal = nullptr;
};

TEST_F(DemoProviderSignIn, ShowsTheAddressOfTheLoginName) {
  struct Case {
    // A bare name gets @example.org added; a name that is already an address is shown as it is.
    std::string login, address;
  } cases[] = {{"alice", "alice@example.org"}, {"carol@uni.example", "carol@uni.example"}};
  for (const Case& c : cases) {
    test_browser b;
    client_response r = sign_in(b, c.login);
    EXPECT_EQ(r.status, 302u) << r.body;
    EXPECT_EQ(r.header("Location"), "/user");
    client_response page = b.get(portal->url("/user"));
    EXPECT_EQ(page.status, 200u);
    EXPECT_THAT(page.body, HasSubstr(c.address));
  }
  for (const std::string& line : portal->take_printed().out) {
    EXPECT_THAT(line, Not(StartsWith("oidc:")));
    EXPECT_THAT(line, Not(StartsWith("oauth2:")));
    EXPECT_THAT(line, Not(HasSubstr(secret)));
  }
}

TEST_F(DemoProviderSignIn, SigningInAgainAsAnotherUserReplacesTheAddress) {
  test_browser b;
  ASSERT_EQ(sign_in(b, "alice").status, 302u);
  // Forget the provider's own sign-in so that it asks for a login again.
  const auto portal_session = b.cookie_value("zuscoutsession");
  // An ASSERT, because the optional is dereferenced below.
  ASSERT_TRUE(portal_session);
  b.forget_cookies();
  // With its session cookie back the portal still sees alice's browser, so bob's sign-in has an
  // address to replace.
  b.set_cookie(portal->url("/"), "zuscoutsession", *portal_session);
  ASSERT_EQ(sign_in(b, "bob").status, 302u);
  client_response page = b.get(portal->url("/user"));
  EXPECT_THAT(page.body, HasSubstr("bob@example.org"));
  EXPECT_THAT(page.body, Not(HasSubstr("alice@example.org")));
}

TEST_F(DemoProviderSignIn, AWrongClientSecretFailsTheExchangeAndStoresNothing) {
  // The provider keeps the right secret, so the login itself works and only the exchange of the
  // code is refused.
  replace_secret("wrong-secret-0123456789a");
  test_browser b;
  client_response r = sign_in(b, "mallory");
  EXPECT_EQ(r.status, 400u);
  std::vector<std::string> errors;
  for (const std::string& line : portal->take_printed().out) {
    if (line.starts_with("oauth2:")) errors.push_back(line);
    EXPECT_THAT(line, Not(HasSubstr("wrong-secret")));
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("invalid_client"));
  client_response page = b.get(portal->url("/user"));
  EXPECT_EQ(page.status, 302u);
  EXPECT_EQ(page.header("Location"), "/login");
}

TEST_F(DemoProviderSignIn, ComesBackToTheStartingPageWithTheIssuerNamed) {
  test_browser b;
  // Escaped, so that the ? and = of the inner address stay within the one parameter next.
  client_response r = sign_in(b, "dana", "/oidc?next=" + query_escape("/search?q=forecaster"));
  EXPECT_EQ(r.status, 302u) << r.body;
  EXPECT_EQ(r.header("Location"), "/search?q=forecaster");
  EXPECT_EQ(query_param(callback_seen, "iss"), issuer_url()) << callback_seen;
  EXPECT_THAT(b.get(portal->url("/user")).body, HasSubstr("dana@example.org"));
}

TEST_F(DemoProviderSignIn, SigningOutEndsTheProvidersSessionToo) {
  test_browser b;
  ASSERT_EQ(sign_in(b, "erin").status, 302u);
  client_response out = b.post_form(portal->url("/logout"), "");
  ASSERT_EQ(out.status, 303u);
  std::string url = out.header("Location");
  ASSERT_THAT(url, StartsWith(issuer_url() + "/session/end?"));

  // The provider asks to confirm; yes, then it sends the browser to the portal's home page.
  client_response confirm = b.get(url);
  ASSERT_EQ(confirm.status, 200u) << confirm.body;
  // The confirmation counts only with the page's xsrf value. It is cut out from just after value="
  // up to the next quote.
  const auto value_at = confirm.body.find(R"(name="xsrf" value=")");
  ASSERT_NE(value_at, std::string::npos) << confirm.body;
  const auto start = value_at + std::string(R"(name="xsrf" value=")").size();
  const std::string xsrf = confirm.body.substr(start, confirm.body.find('"', start) - start);
  client_response ended = b.post_form(issuer_url() + "/session/end/confirm",
                                      "xsrf=" + query_escape(xsrf) + "&logout=yes");
  for (int step = 0; step < 4 && ended.status >= 300 && ended.status < 400; ++step) {
    url = test_browser::resolve(issuer_url(), ended.header("Location"));
    // The home page's address belongs to port 8080, where the tested portal does not answer, so
    // the walk stops before fetching it.
    if (url.starts_with("http://" + sign_in_host() + ":8080/")) break;
    ended = b.get(url);
  }
  EXPECT_EQ(url, "http://" + sign_in_host() + ":8080/");
  EXPECT_EQ(b.get(portal->url("/user")).status, 302u);

  // The browser kept its cookies. Were the provider's session still alive, it would pass over the
  // login screen and asked_for_login would stay false.
  ASSERT_EQ(sign_in(b, "erin").status, 302u);
  EXPECT_TRUE(asked_for_login) << "the provider had forgotten erin";
}

TEST_F(DemoProviderSignIn, CancellingAtTheProviderShowsAReadablePage) {
  portal->take_printed();
  test_browser b;
  cancel_at_login = true;
  client_response r = sign_in(b, "frank");
  cancel_at_login = false;
  // sign_in() keeps the callback address, so the provider's error code can still be read after the
  // portal has answered.
  EXPECT_EQ(query_param(callback_seen, "error"), "access_denied") << callback_seen;
  EXPECT_EQ(r.status, 400u);
  EXPECT_THAT(r.body, HasSubstr("Sign-in cancelled"));
  EXPECT_THAT(r.body, HasSubstr(">Try again</a>"));
  EXPECT_THAT(r.body, HasSubstr(">Back to the "));
  EXPECT_EQ(b.get(portal->url("/user")).status, 302u);
}

}  // namespace
