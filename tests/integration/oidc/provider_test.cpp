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

class DemoProviderSignIn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    provider = new node_provider(secret);
    use_sign_in_provider(sign_in_host(), secret);
    portal = new in_process_portal;
  }
  static void TearDownTestSuite() {
    delete portal;
    delete provider;
  }

  // From the portal's /oidc through the provider's login and consent screens, back to the
  // portal's callback (whose address the provider knows as port 8080 of the sign-in host: the
  // test sends it to the portal it runs instead). Returns the callback's answer.
  client_response sign_in(test_browser& b, const std::string& login) {
    const std::string callback = callback_url();
    client_response r = b.get(portal->url("/oidc"));
    EXPECT_EQ(r.status, 302u) << r.body;
    std::string url = r.header("Location");
    for (int step = 0; step < 12; ++step) {
      if (url.starts_with(callback)) {
        return b.get(portal->url("/oidc-callback" + url.substr(callback.size())));
      }
      r = b.get(url);
      if (r.status >= 300 && r.status < 400) {
        url = test_browser::resolve(url, r.header("Location"));
        continue;
      }
      EXPECT_EQ(r.status, 200u) << url << "\n" << r.body;
      std::string form;
      if (r.body.find(R"(name="prompt" value="login")") != std::string::npos) {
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

  static inline node_provider* provider = nullptr;
  static inline in_process_portal* portal = nullptr;
};

TEST_F(DemoProviderSignIn, ShowsTheAddressOfTheLoginName) {
  struct Case {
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
  ASSERT_TRUE(portal_session);
  b.forget_cookies();
  b.set_cookie(portal->url("/"), "zuscoutsession", *portal_session);
  ASSERT_EQ(sign_in(b, "bob").status, 302u);
  client_response page = b.get(portal->url("/user"));
  EXPECT_THAT(page.body, HasSubstr("bob@example.org"));
  EXPECT_THAT(page.body, Not(HasSubstr("alice@example.org")));
}

TEST_F(DemoProviderSignIn, AWrongClientSecretFailsTheExchangeAndStoresNothing) {
  portal->take_printed();
  models::GetPortalSettings().OidcClientSecret = "wrong-secret-0123456789a";
  test_browser b;
  client_response r = sign_in(b, "mallory");
  models::GetPortalSettings().OidcClientSecret = secret;
  EXPECT_EQ(r.status, 500u);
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

}  // namespace
