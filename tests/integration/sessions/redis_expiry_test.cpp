// Sessions in Redis: the key's TTL is the idle limit, refreshed by reads only once a
// twentieth of it has passed, capped by the lifetime left; a new id deletes the old key.
#include <gtest/gtest.h>

#include <memory>

#include "platform/web/session_redis.hpp"
#include "session_client.hpp"
#include "tests/support/manual_clock.hpp"

namespace {

using namespace platform::web;
using namespace std::chrono_literals;
using session_test::browser;
using test_support::manual_wall_clock;

// Each test gets its own fixture object and so its own random prefix, which keeps the tests apart
// on the one Redis server they share. Requests go through a browser and a store from make_store;
// pttl and exists then ask Redis directly, past the store and its cache, and so must build the key
// as the store does: prefix plus id.
class RedisSessions : public ::testing::Test {
 protected:
  const std::string prefix = "expiry:" + random_token(16) + ":";
  std::unique_ptr<redis_session_store> make_store(
      std::chrono::seconds max_idle, std::chrono::seconds max_lifetime,
      std::optional<manual_wall_clock> clock = std::nullopt) const {
    session_options o;
    o.max_idle = max_idle;
    o.max_lifetime = max_lifetime;
    redis_session_options r;
    r.client = session_test::shared_redis().client_options();
    r.key_prefix = prefix;
    // Only the store's idea of the time is replaced. Redis counts a TTL by its own clock, so
    // advancing the manual clock never makes a key expire by itself.
    if (clock) r.wall_clock = clock->reader();
    return std::make_unique<redis_session_store>(o, std::move(r));
  }
  long long pttl(const std::string& id) const {
    // PTTL answers in milliseconds, with -2 for a missing key and -1 for a key without a TTL. An
    // upper bound alone would accept both, so the tests pair it with a lower one.
    return session_test::shared_redis().command({"PTTL", prefix + id}).integer;
  }
  bool exists(const std::string& id) const {
    return session_test::shared_redis().command({"EXISTS", prefix + id}).integer == 1;
  }
};

TEST_F(RedisSessions, TheKeyLivesForTheIdleLimitAndReadsRefreshItSparingly) {
  auto store = make_store(10s, 3600s);
  browser b{*store, {}};
  b.request([](session& s) { s.set("login", "a@example.org"); });
  EXPECT_GT(pttl(b.cookie), 9000);
  EXPECT_LE(pttl(b.cookie), 10000);

  // A twentieth of 10 s is 500 ms. After 300 ms some 9700 ms are left, while a refresh would lift
  // the TTL to nearly 10000, above the bound of 9750.
  session_test::idle(300ms);
  EXPECT_EQ(b.get("login"), "a@example.org");
  EXPECT_LT(pttl(b.cookie), 9750) << "300 ms is less than a twentieth: no refresh";

  // 300 + 400 = 700 ms have now passed since the write. Without a refresh about 9300 ms would be
  // left, so more than 9800 shows that this read renewed the TTL.
  session_test::idle(400ms);
  EXPECT_EQ(b.get("login"), "a@example.org");
  EXPECT_GT(pttl(b.cookie), 9800) << "700 ms is more than a twentieth: refreshed";

  session_test::idle(100ms);
  b.request([](session& s) { s.set("state", "x"); });
  EXPECT_GT(pttl(b.cookie), 9850) << "a write sets the TTL anew";
}

TEST_F(RedisSessions, AnIdleSessionIsGone) {
  auto store = make_store(1s, 3600s);
  browser b{*store, {}};
  b.request([](session& s) { s.set("login", "a@example.org"); });
  // Kept aside because a later request may replace b.cookie.
  const std::string id = b.cookie;
  session_test::idle(1100ms);
  EXPECT_FALSE(exists(id));
  EXPECT_EQ(b.get("login"), std::nullopt);
  b.request([](session& s) { s.set("k", "v"); });
  EXPECT_NE(b.cookie, id) << "a write after expiry makes a fresh session";
}

TEST_F(RedisSessions, TheLifetimeCapsTheTtlAndEndsABusySession) {
  manual_wall_clock clock;
  auto store = make_store(10s, 20s, clock);
  browser b{*store, {}};
  b.request([](session& s) { s.set("login", "a@example.org"); });
  const std::string id = b.cookie;

  clock.advance(15s);
  // The write comes 15 s into a lifetime of 20 s, so the TTL must be the smaller of 10 s idle and
  // 5 s left.
  b.request([](session& s) { s.set("state", "x"); });
  EXPECT_LE(pttl(id), 5000) << "5 s of its lifetime are left";
  EXPECT_GT(pttl(id), 4000);

  // 15 + 5 = 20 s reaches the lifetime while the key is still in Redis, so the refusal has to come
  // from the store's own check of the session's age.
  clock.advance(5s);
  EXPECT_TRUE(exists(id)) << "Redis has not expired it yet (its clock did not move)";
  EXPECT_EQ(b.get("login"), std::nullopt) << "20 s old, however busy";
}

TEST_F(RedisSessions, ANewIdDeletesTheOldKeyAndDestroyDeletesTheSession) {
  auto store = make_store(3600s, 3600s);
  browser b{*store, {}};
  b.request([](session& s) { s.set("login", "a@example.org"); });
  const std::string old_id = b.cookie;
  ASSERT_TRUE(exists(old_id));
  b.request([](session& s) { s.regenerate_id(); });
  EXPECT_FALSE(exists(old_id));
  EXPECT_TRUE(exists(b.cookie));
  EXPECT_GT(pttl(b.cookie), 3590000) << "the new key has the TTL too";

  // A cookie that expires leaves b.cookie empty, and exists would then ask for the bare prefix
  // instead of the destroyed session.
  const std::string id = b.cookie;
  b.request([](session& s) { s.destroy(); });
  EXPECT_FALSE(exists(id));
}

TEST_F(RedisSessions, TheStoreThatDoesNotAnswerSaysSo) {
  auto store = make_store(3600s, 3600s);
  browser b{*store, {}};
  b.request([](session& s) { s.set("login", "a@example.org"); });
  EXPECT_EQ(test_support::run_to_end(store->check()), std::nullopt);
  EXPECT_EQ(b.get("login"), "a@example.org") << "read, and so held by the thread";

  // Until resume the results are only collected. A failing ASSERT returns from the test at once
  // and would leave the shared server paused for the tests after it.
  session_test::shared_redis().pause();
  // The thread's copy is trusted no longer than its feed stays silent.
  session_test::idle(session_test::shared_redis().client_options().answer_timeout + 100ms);
  // The store is called directly because the browser's requests throw when the store does not
  // answer.
  auto opened = session_test::run(store->open(b.cookie));
  auto reason = test_support::run_to_end(store->check());
  auto fresh = store->fresh();
  fresh.set("k", "v");
  const bool committed = test_support::run_to_end(fresh.commit());
  session_test::shared_redis().resume();

  EXPECT_EQ(opened, std::nullopt);
  ASSERT_TRUE(reason);
  EXPECT_NE(reason->find(session_test::shared_redis().host()), std::string::npos) << *reason;
  EXPECT_FALSE(committed);
}

// The sessions gauge counts what Redis holds under the prefix, whichever instance stored it,
// and nothing under a prefix that merely begins the same way (glob characters are literal).
TEST_F(RedisSessions, TheCountIsOfTheSessionsUnderThePrefix) {
  auto store = make_store(60s, 3600s);
  EXPECT_TRUE(session_test::run(store->count_sessions()));
  EXPECT_EQ(store->size(), 0u);
  auto other = make_store(60s, 3600s);  // another instance on the same store
  for (auto* s : {store.get(), other.get(), other.get()}) {
    browser b{*s, {}};
    b.request([](session& x) { x.set("login", "a@example.org"); });
  }
  // The prefix's final colon is replaced: "expiry:abc:" gives "expiry:abcx:y", which begins alike
  // but lies outside the prefix.
  session_test::shared_redis().command({"SET", prefix.substr(0, prefix.size() - 1) + "x:y", "1"});
  session_test::shared_redis().command({"SET", prefix + "used:a-token", "1"});  // no session
  EXPECT_EQ(store->size(), 0u) << "counted only when asked";
  EXPECT_TRUE(session_test::run(store->count_sessions()));
  EXPECT_EQ(store->size(), 3u);
}

}  // namespace
