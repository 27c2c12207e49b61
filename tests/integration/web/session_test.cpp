// Sessions over HTTP: lazily created, cookie attributes, the signed-in guard.
#include <gtest/gtest.h>

#include "web_fixture.hpp"

namespace {

// "name=value" of a Set-Cookie header.
std::string cookie_pair(const platform::http::client_response& r) {
  auto cookie = r.header("set-cookie");
  // Without a Set-Cookie header the result is an empty string, since npos keeps the whole of an
  // empty text. "zuscoutsession=abc; Path=/" gives "zuscoutsession=abc", ready to send back in a
  // Cookie header.
  return cookie.substr(0, cookie.find(';'));
}

TEST(Sessions, NoCookieUntilSomethingIsStored) {
  // /session and /guard both read the session in their controllers, so this also holds that
  // reading alone creates none.
  for (const char* target : {"/", "/session", "/guard", "/nowhere", "/static/a.css"}) {
    auto res = web().request("GET", target);
    EXPECT_TRUE(res.header("set-cookie").empty()) << target;
  }
  EXPECT_EQ(web().request("GET", "/session").body, "<none>");
}

TEST(Sessions, StoredValueComesBackWithTheCookie) {
  auto stored = web().request("POST", "/session", form_type, "login=a@example.org");
  EXPECT_EQ(stored.body, "stored");
  auto set_cookie = stored.header("set-cookie");
  auto pair = cookie_pair(stored);
  ASSERT_EQ(pair.rfind("zuscoutsession=", 0), 0u) << set_cookie;
  // Comparing the whole header pins the attribute list: an added Secure or Max-Age would fail here
  // too.
  EXPECT_EQ(set_cookie, pair + "; Path=/; HttpOnly; SameSite=Lax");

  // The other cookie in front checks that the session's cookie is found by name, not by place.
  auto shown = web().request("GET", "/session", "Cookie: other=1; " + pair + "\r\n");
  EXPECT_EQ(shown.body, "a@example.org");
  EXPECT_TRUE(shown.header("set-cookie").empty());

  auto guarded = web().request("GET", "/guard", "Cookie: " + pair + "\r\n");
  EXPECT_EQ(guarded.status, 200u);
  EXPECT_EQ(guarded.body, "guarded a@example.org");
  // Signed in, a verb the controller lacks is still 405.
  EXPECT_EQ(web().request("POST", "/guard", "Cookie: " + pair + "\r\n").status, 405u);
}

TEST(Sessions, ForgedIdsAreNotAdopted) {
  auto res = web().request("POST", "/session",
                           std::string(form_type) + "Cookie: zuscoutsession=forged\r\n", "login=x");
  EXPECT_NE(cookie_pair(res), "zuscoutsession=forged");
  // The POST stored "x" under the id the server chose; had it taken the forged one, this would
  // show "x".
  EXPECT_EQ(web().request("GET", "/session", "Cookie: zuscoutsession=forged\r\n").body, "<none>");
}

TEST(Sessions, RegenerateMovesTheContentToANewId) {
  auto first = web().request("POST", "/session", form_type, "login=one");
  auto old_pair = cookie_pair(first);
  auto second =
      web().request("POST", "/session", std::string(form_type) + "Cookie: " + old_pair + "\r\n",
                    "login=two&regenerate=1");
  auto new_pair = cookie_pair(second);
  // An empty pair would also differ from old_pair, so the next comparison means something only
  // after this check.
  ASSERT_FALSE(new_pair.empty());
  EXPECT_NE(new_pair, old_pair);
  EXPECT_EQ(web().request("GET", "/session", "Cookie: " + new_pair + "\r\n").body, "two");
  EXPECT_EQ(web().request("GET", "/session", "Cookie: " + old_pair + "\r\n").body, "<none>");
}

}  // namespace
