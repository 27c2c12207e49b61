// A visitor without a session cookie gets no stored session from requests that keep nothing
// for them: bots and probes that post forms fill no session store.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/in_process_portal.hpp"
#include "tests/support/scripted_catalog.hpp"

namespace {

TEST(Sessions, NoneIsStoredUntilARequestKeepsSomethingInIt) {
  test_support::scripted_catalog catalog;
  catalog.answer({200, R"({"computing":[],"data":[],"datacenter":[],"storage":[]})"});
  test_support::in_process_portal portal({.catalog = test_support::catalog_at(catalog.port())});
  struct Case {
    std::string method, target;
  };
  for (const Case& c : std::vector<Case>{{"POST", "/logout"},
                                         {"POST", "/item/add"},
                                         {"POST", "/workflow/save"},
                                         {"POST", "/oidc-callback"},
                                         {"GET", "/user"},
                                         {"GET", "/search?q=x"},
                                         {"GET", "/"}}) {
    const auto answer = portal.send(c.method, c.target, "a=b", c.method == "POST");
    EXPECT_LT(answer.status, 500u) << c.target;
    for (const auto& [name, value] : answer.headers) {
      if (name == "Set-Cookie" && value.starts_with("zuscoutsession=")) {
        EXPECT_TRUE(value.starts_with("zuscoutsession=;")) << c.target << ": " << value;
      }
    }
    EXPECT_EQ(portal.session_count(), 0u) << c.method << " " << c.target;
  }
}

}  // namespace
