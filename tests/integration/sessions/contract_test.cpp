// The session contract, the same for every store: what a request reads and writes, which
// answers set or expire the cookie, what the next request finds.
#include <gtest/gtest.h>

#include <memory>

#include "platform/web/session_redis.hpp"
#include "session_client.hpp"

namespace {

using namespace platform::web;
using session_test::browser;

// One row of the suite's parameters. A plain function pointer keeps the row copyable, which the
// list given to ::testing::Values needs; a unique_ptr to a ready store would not be.
struct store_kind {
  const char* name;
  std::unique_ptr<session_backend> (*make)();
};

std::unique_ptr<session_backend> memory_store() { return std::make_unique<session_store>(); }

// The options are completed before they are moved into the store, and o is not used after that.
std::unique_ptr<session_backend> redis_store() {
  redis_session_options o;
  o.client = session_test::shared_redis().client_options();
  // A prefix of each store's own: the tests do not see each other's sessions.
  o.key_prefix = "contract:" + random_token(16) + ":";
  return std::make_unique<redis_session_store>(session_options{}, std::move(o));
}

class SessionContract : public ::testing::TestWithParam<store_kind> {
 protected:
  // gtest builds a new fixture for each test, so make() runs again and no test starts with
  // sessions another one left.
  std::unique_ptr<session_backend> store = GetParam().make();
  // The browser refers to the fixture's store and starts without a cookie; the write creates the
  // session, and b.cookie holds its id afterwards.
  browser signed_in() {
    browser b{*store, {}};
    b.request([](session& s) { s.set("login", "a@example.org"); });
    return b;
  }
};

// What the answer does with the cookie: none means no cookie was set at all (nullopt), expired
// means one that makes the client drop its own.
enum class cookie_answer { none, new_id, expired };

struct cookie_case {
  const char* name;
  bool has_session;  // the browser holds a live session before the request
  // Read only when has_session is false; signed_in() supplies the cookie otherwise.
  const char* cookie_held;  // else this cookie (a forged one, say), or none
  std::function<void(session&)> action;
  cookie_answer expected;
};

TEST_P(SessionContract, WhichAnswersSetTheCookie) {
  const cookie_case cases[] = {
      {"a read", false, "", [](session& s) { s.get("login"); }, cookie_answer::none},
      {"a read of a session", true, "", [](session& s) { s.get("login"); }, cookie_answer::none},
      {"the first write", false, "", [](session& s) { s.set("k", "v"); }, cookie_answer::new_id},
      {"a write to a session", true, "", [](session& s) { s.set("k", "v"); }, cookie_answer::none},
      {"an erase", true, "", [](session& s) { s.erase("login"); }, cookie_answer::none},
      {"a new id", true, "", [](session& s) { s.regenerate_id(); }, cookie_answer::new_id},
      {"a new id for none", false, "", [](session& s) { s.regenerate_id(); }, cookie_answer::none},
      {"protect without a session", false, "", [](session& s) { s.protect(); },
       cookie_answer::new_id},
      {"protect a session", true, "", [](session& s) { s.protect(); }, cookie_answer::none},
      {"destroy", true, "", [](session& s) { s.destroy(); }, cookie_answer::expired},
      {"destroy a stale cookie", false, "gone-already", [](session& s) { s.destroy(); },
       cookie_answer::expired},
      {"destroy, then write", true, "",
       [](session& s) {
         // The later write wins over the destroy: one answer carries a fresh id, not the expiry,
         // and that id must differ from the destroyed one.
         s.destroy();
         s.set("k", "v");
       },
       cookie_answer::new_id},
      {"a write under a forged id", false, "chosen-by-the-client",
       [](session& s) { s.set("k", "v"); }, cookie_answer::new_id},
  };
  // The cases share one store, but those with a session sign in anew, so a destroy in one does not
  // touch the next.
  for (const auto& c : cases) {
    browser b = c.has_session ? signed_in() : browser{*store, c.cookie_held};
    // Copied before the request, because the request replaces b.cookie when the answer sets one.
    const std::string before = b.cookie;
    auto set = b.request(c.action);
    switch (c.expected) {
      case cookie_answer::none:
        EXPECT_EQ(set, std::nullopt) << c.name;
        break;
      case cookie_answer::new_id:
        // An ASSERT, since the next line dereferences set; a failure here also skips the remaining
        // cases.
        ASSERT_TRUE(set) << c.name;
        EXPECT_EQ(*set, "zuscoutsession=" + b.cookie + "; Path=/; HttpOnly; SameSite=Lax") << c.name;
        // The forged id has 20 characters, so adopting it would fail here as well as in the
        // comparison below.
        EXPECT_GE(b.cookie.size(), 22u) << c.name;
        EXPECT_NE(b.cookie, before) << c.name;
        break;
      case cookie_answer::expired:
        EXPECT_EQ(set, "zuscoutsession=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax") << c.name;
        break;
    }
  }
}

TEST_P(SessionContract, ContentSurvivesBetweenRequests) {
  browser b = signed_in();
  b.request([](session& s) {
    s.set("state", "s1");
    s.set("notice", "added");
    EXPECT_EQ(s.get("state"), "s1") << "a write is read back in the same request";
  });
  b.request([](session& s) {
    EXPECT_EQ(s.get("login"), "a@example.org");
    EXPECT_EQ(s.get("state"), "s1");
    s.erase("notice");
    s.set("state", "s2");
    // Together with the erase above this separates an absent key, read as nullopt, from one stored
    // with an empty value.
    s.set("empty", "");
  });
  EXPECT_EQ(b.get("notice"), std::nullopt);
  EXPECT_EQ(b.get("state"), "s2");
  EXPECT_EQ(b.get("empty"), "") << "an empty value is a value";
  EXPECT_EQ(b.get("login"), "a@example.org");
}

TEST_P(SessionContract, ForgedIdsAreNeverAdopted) {
  browser forged{*store, "chosen-by-the-client"};
  forged.request([](session& s) { s.set("k", "v"); });
  EXPECT_NE(forged.cookie, "chosen-by-the-client");
  // A new cookie alone would not prove that nothing was stored under the chosen id, so a second
  // browser offers that id again and must find no k.
  browser again{*store, "chosen-by-the-client"};
  EXPECT_EQ(again.get("k"), std::nullopt);
}

TEST_P(SessionContract, ANewIdTakesTheContentAndTheOldOneIsGone) {
  browser b = signed_in();
  const std::string old_id = b.cookie;
  b.request([](session& s) {
    // One write before the change of id and one after it: both, and the login of an earlier
    // request, must end up under the new id.
    s.set("state", "s1");
    s.regenerate_id();
    s.set("subject", "sub-1");
  });
  EXPECT_NE(b.cookie, old_id);
  EXPECT_EQ(b.get("login"), "a@example.org");
  EXPECT_EQ(b.get("state"), "s1");
  EXPECT_EQ(b.get("subject"), "sub-1");
  // b has already moved to the new id, so the old one needs a browser of its own.
  browser stale{*store, old_id};
  EXPECT_EQ(stale.get("login"), std::nullopt);
}

TEST_P(SessionContract, DestroyEndsTheSessionForEveryone) {
  browser b = signed_in();
  // Copies the id before the destroy, so it still offers it after b's cookie is emptied.
  browser other_tab{*store, b.cookie};
  b.request([](session& s) { s.destroy(); });
  EXPECT_EQ(b.cookie, "");
  EXPECT_EQ(other_tab.get("login"), std::nullopt);
}

TEST_P(SessionContract, OverlappingRequestsKeepEachOthersChanges) {
  browser b = signed_in();
  // Both sessions are opened before either commits, so neither sees the other's changes. The
  // content goes from {login} to {login, a=1} after the first commit and to {a=1, b=2} after the
  // second. A commit that wrote back everything it had read would lose a.
  auto first = session_test::open(*store, b.cookie);
  auto second = session_test::open(*store, b.cookie);
  first.set("a", "1");
  second.set("b", "2");
  second.erase("login");
  EXPECT_TRUE(session_test::run(first.commit()));
  EXPECT_TRUE(session_test::run(second.commit()));
  EXPECT_EQ(b.get("a"), "1");
  EXPECT_EQ(b.get("b"), "2");
  EXPECT_EQ(b.get("login"), std::nullopt);
}

// A token (a sign-in's state) is taken by the first request that offers it, never again.
TEST_P(SessionContract, ATokenIsUsedOnce) {
  const std::string token = random_token(16);
  // Far longer than the test takes, so a refusal comes from the earlier use and a token does not
  // become free again by expiring midway.
  const auto ttl = std::chrono::seconds(60);
  EXPECT_EQ(session_test::run(store->use_once(token, ttl)), true);
  EXPECT_EQ(session_test::run(store->use_once(token, ttl)), false);
  // Another token is still accepted, so the refusal belongs to the token and not to the store; the
  // first stays refused afterwards.
  EXPECT_EQ(session_test::run(store->use_once(random_token(16), ttl)), true);
  EXPECT_EQ(session_test::run(store->use_once(token, ttl)), false);
}

// Instances that share a Redis server share what was used: a token taken on one is refused on
// the other.
TEST(SharedStore, ATokenUsedOnOneInstanceIsRefusedOnAnother) {
  redis_session_options o;
  o.client = session_test::shared_redis().client_options();
  o.key_prefix = "contract:" + random_token(16) + ":";
  // o is copied into both stores, not moved, so they have the same key prefix; with different
  // prefixes the second would accept the token.
  redis_session_store one(session_options{}, o), other(session_options{}, o);
  const std::string token = random_token(16);
  EXPECT_EQ(session_test::run(one.use_once(token, std::chrono::seconds(60))), true);
  EXPECT_EQ(session_test::run(other.use_once(token, std::chrono::seconds(60))), false);
}

// The generator ends each test's name with the store's, as in
// Stores/SessionContract.ATokenIsUsedOnce/redis. gtest requires these names to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, SessionContract,
                         ::testing::Values(store_kind{"memory", memory_store},
                                           store_kind{"redis", redis_store}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
