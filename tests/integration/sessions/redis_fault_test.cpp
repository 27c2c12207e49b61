// The portal with its sessions in Redis, while Redis hangs, dies and comes back: pages that
// need no session keep working, those that do answer 503 with the failure page and one
// warning, and the portal recovers by itself with what was written before.
#include <gtest/gtest.h>

#include <thread>

#include "platform/web/session_redis.hpp"
#include "session_client.hpp"
#include "tests/support/http_exchange.hpp"
#include "tests/support/in_process_portal.hpp"

namespace {

using namespace platform::web;
using namespace std::chrono_literals;

constexpr const char* prefix = "portal:";

redis_session_options redis_options(const test_support::redis_server& redis) {
  redis_session_options o;
  o.client = redis.client_options();
  o.key_prefix = prefix;
  return o;
}

platform::web::settings portal_settings(const test_support::redis_server& redis) {
  auto s = test_support::portal_settings();
  s.redis_sessions = redis_options(redis);
  return s;
}

class RedisFaults : public ::testing::Test {
 protected:
  // Durable: a killed server comes back with every write it answered.
  test_support::redis_server redis{true};
  test_support::in_process_portal portal{{.web = portal_settings(redis)}};
  std::string cookie = signed_in_session();

  // A signed-in session, written as the portal writes it.
  std::string signed_in_session() {
    redis_session_store store(session_options{}, redis_options(redis));
    session_test::browser b{store, {}};
    b.request([](session& s) {
      s.set("login", "a@example.org");
      s.set("subject", "sub-1");
    });
    return b.cookie;
  }

  platform::http::client_response get(std::string_view target, bool with_cookie = true) const {
    platform::http::client_request r;
    r.url = portal.url(target);
    if (with_cookie) r.headers = {{"Cookie", "zuscoutsession=" + cookie}};
    return test_support::exchange(r);
  }

  // GET /user until it shows the signed-in page again, for at most 10 s.
  platform::http::client_response user_page_once_back() const {
    platform::http::client_response res;
    for (int i = 0; i < 100; ++i) {
      res = get("/user");
      if (res.status == 200) break;
      std::this_thread::sleep_for(100ms);
    }
    return res;
  }

  // Signed-in pages until each server thread is likely to hold the session in its cache.
  void read_on_every_thread() const {
    for (int i = 0; i < 20; ++i) ASSERT_EQ(get("/user").status, 200u);
  }

  void expect_unavailable(const platform::http::client_response& res, const char* what) const {
    EXPECT_EQ(res.status, 503u) << what;
    EXPECT_NE(res.body.find("Session unavailable"), std::string::npos) << what;
    EXPECT_NE(res.body.find("<html"), std::string::npos) << what << ": the portal's failure page";
    EXPECT_EQ(res.header("set-cookie"), "") << what;
  }
};

TEST_F(RedisFaults, AHangingStoreFailsOnlyThePagesThatNeedTheSession) {
  auto user = get("/user");
  ASSERT_EQ(user.status, 200u);
  EXPECT_NE(user.body.find("a@example.org"), std::string::npos);
  EXPECT_NE(get("/").body.find("a@example.org"), std::string::npos) << "signed in, in the header";
  read_on_every_thread();
  portal.take_warnings();

  redis.pause();
  // A thread may serve the session from its cache until its invalidation feed has been silent
  // for the store's answer timeout; then it asks Redis.
  std::this_thread::sleep_for(redis.client_options().answer_timeout + 100ms);
  expect_unavailable(get("/user"), "the user page");
  auto home = get("/");
  EXPECT_EQ(home.status, 200u) << "the home page needs no session";
  EXPECT_EQ(home.body.find("a@example.org"), std::string::npos) << "shown signed out";
  EXPECT_EQ(get("/login", false).status, 200u);
  auto without_cookie = get("/user", false);
  EXPECT_EQ(without_cookie.status, 302u) << "no cookie, no session to reach";
  EXPECT_EQ(without_cookie.header("location"), "/login");
  platform::http::client_request logout;
  logout.method = "POST";
  logout.url = portal.url("/logout");
  logout.headers = {{"Cookie", "zuscoutsession=" + cookie}};
  logout.has_body = true;
  expect_unavailable(test_support::exchange(logout), "signing out");
  for (int i = 0; i < 5; ++i) expect_unavailable(get("/user"), "again");
  auto dependencies = get("/health/dependencies", false);
  EXPECT_EQ(dependencies.status, 503u) << "the store does not answer";
  EXPECT_NE(dependencies.body.find("sessions: "), std::string::npos) << dependencies.body;
  EXPECT_EQ(get("/readyz", false).status, 200u) << "a shared store makes no instance unready";

  auto warnings = portal.take_warnings();
  ASSERT_EQ(warnings.size(), 1u) << "one warning for the whole fault";
  EXPECT_NE(warnings[0].find("redis " + redis.host()), std::string::npos) << warnings[0];

  redis.resume();
  auto back = user_page_once_back();
  EXPECT_EQ(back.status, 200u) << "recovered without a restart of the portal";
  EXPECT_NE(back.body.find("a@example.org"), std::string::npos);
  EXPECT_EQ(get("/health/dependencies", false).body.find("sessions"), std::string::npos)
      << "the store answers again";
}

TEST_F(RedisFaults, AStoreKilledAndStartedAgainStillHasTheSessions) {
  read_on_every_thread();
  redis.kill();
  // The feeds' connections end with it: no waiting for the bound.
  expect_unavailable(get("/user"), "the user page while Redis is down");
  EXPECT_EQ(get("/").status, 200u);

  redis.start();
  auto back = user_page_once_back();
  EXPECT_EQ(back.status, 200u) << "reconnected by itself";
  EXPECT_NE(back.body.find("a@example.org"), std::string::npos);
  EXPECT_NE(back.body.find("sub-1"), std::string::npos);
}

}  // namespace
