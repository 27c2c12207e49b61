/*
 * Checks sessions kept in a server-side store and reached through an id in a cookie. A session
 * object stands for one request: it is built from the store and the id the browser sent, works on
 * the store's entry, and says through cookie_to_set whether the browser needs a new cookie. Tests
 * therefore build a second session from the same id to see what the store really holds. The rest
 * covers how entries go: by idle time, by lifetime, by the bound on their number, or by destroy.
 * Where limits must be hit exactly, a manual clock replaces the real one.
 */
#include "platform/web/session.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/manual_clock.hpp"

namespace {

using namespace platform::web;
using std::chrono::seconds;

// The id a Set-Cookie value carries.
std::string id_of(const std::string& cookie) {
  // In "sid=abc; Path=/" the id starts at 4 and the first semicolon is at 7, which gives the three
  // characters "abc".
  auto start = cookie.find('=') + 1;
  return cookie.substr(start, cookie.find(';') - start);
}

// A new session holding key = value, protected or not; returns its id.
std::string new_session(session_store& store, const std::string& key, const std::string& value,
                        bool kept = false) {
  session s(store, "");
  // Protecting comes before the first write, so the entry is a protected one from the moment it is
  // created.
  if (kept) s.protect();
  s.set(key, value);
  return id_of(*s.cookie_to_set());
}

TEST(Session, ReadsCreateNothing) {
  session_store store;
  session s(store, "");
  EXPECT_EQ(s.get("login"), std::nullopt);
  s.erase("login");
  // With no entry in the store there is nothing to move, so no id is made and no cookie is due.
  s.regenerate_id();
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(s.cookie_to_set(), std::nullopt);
}

TEST(Session, FirstWriteCreatesWithCookie) {
  session_store store;
  session s(store, "");
  s.set("login", "a@example.org");
  EXPECT_EQ(store.size(), 1u);
  auto cookie = s.cookie_to_set();
  ASSERT_TRUE(cookie);
  auto id = id_of(*cookie);
  EXPECT_EQ(*cookie, "zuscoutsession=" + id + "; Path=/; HttpOnly; SameSite=Lax");
  EXPECT_GE(id.size(), 22u);  // at least 128 bits in base64

  // Stands for the browser's next request, which sends the id back.
  session again(store, id);
  EXPECT_EQ(again.get("login"), "a@example.org");
  EXPECT_EQ(again.cookie_to_set(), std::nullopt);  // a known session needs no new cookie
  again.set("state", "xyz");
  EXPECT_EQ(again.cookie_to_set(), std::nullopt);
  again.erase("login");
  // A fresh session reads from the store, which shows that the changes made through again are
  // there at once.
  EXPECT_EQ(session(store, id).get("login"), std::nullopt);
  EXPECT_EQ(session(store, id).get("state"), "xyz");
}

TEST(Session, CookieAttributesFollowOptions) {
  session_options o;
  o.cookie_name = "sid";
  o.secure_cookie = true;
  session_store store(o);
  session s(store, "");
  s.set("k", "v");
  auto cookie = s.cookie_to_set();
  ASSERT_TRUE(cookie);
  EXPECT_EQ(*cookie, "sid=" + id_of(*cookie) + "; Path=/; HttpOnly; SameSite=Lax; Secure");
}

// An id the store does not know is treated as none: the first write makes a new id, and the one
// that was sent stays unknown. Taking it over would let the client choose the id of a session.
TEST(Session, UnknownIdIsNeverAdopted) {
  session_store store;
  session s(store, "chosen-by-the-client");
  EXPECT_EQ(s.get("k"), std::nullopt);
  s.set("k", "v");
  auto cookie = s.cookie_to_set();
  ASSERT_TRUE(cookie);
  EXPECT_NE(id_of(*cookie), "chosen-by-the-client");
  EXPECT_EQ(session(store, "chosen-by-the-client").get("k"), std::nullopt);
}

TEST(Session, RegenerateKeepsContentUnderFreshId) {
  session_store store;
  session first(store, "");
  first.set("state", "s1");
  auto old_id = id_of(*first.cookie_to_set());

  session s(store, old_id);
  // The content moves to a new id, so the store still holds one session and the old id finds
  // nothing. The later write goes to the new id.
  s.regenerate_id();
  s.set("login", "a@example.org");
  auto cookie = s.cookie_to_set();
  ASSERT_TRUE(cookie);
  auto new_id = id_of(*cookie);
  EXPECT_NE(new_id, old_id);
  EXPECT_EQ(store.size(), 1u);
  EXPECT_EQ(session(store, old_id).get("state"), std::nullopt);
  EXPECT_EQ(session(store, new_id).get("state"), "s1");
  EXPECT_EQ(session(store, new_id).get("login"), "a@example.org");
}

TEST(Session, SweepDropsIdleSessions) {
  session_options o;
  o.max_idle = seconds(3600);
  session_store store(o);
  session a(store, "");
  a.set("k", "a");
  auto a_id = id_of(*a.cookie_to_set());
  // Read after the last use of the session, so at 3599 s it is still within the limit unless a
  // whole second passed between, and at 3601 s it is surely beyond it.
  auto now = std::chrono::steady_clock::now();

  store.sweep(now + seconds(3599));
  EXPECT_EQ(store.size(), 1u);
  store.sweep(now + seconds(3601));
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(session(store, a_id).get("k"), std::nullopt);
}

TEST(Session, UseKeepsASessionFromTheSweep) {
  session_store store;
  session a(store, "");
  a.set("k", "a");
  auto a_id = id_of(*a.cookie_to_set());
  session b(store, "");
  b.set("k", "b");
  auto b_id = id_of(*b.cookie_to_set());
  // a is used after b, so b is the longer idle one.
  auto before_use = std::chrono::steady_clock::now();
  // Reading counts as a use, which is what moves a past the clock reading taken just before. This
  // test relies on the store's default idle limit of 3600 s.
  EXPECT_EQ(session(store, a_id).get("k"), "a");

  store.sweep(before_use + seconds(3600));  // b idle >= 3600 s; a used after before_use
  EXPECT_EQ(store.size(), 1u);
  EXPECT_EQ(session(store, a_id).get("k"), "a");
  EXPECT_EQ(session(store, b_id).get("k"), std::nullopt);
}

TEST(Session, BoundEvictsLongestIdle) {
  session_options o;
  o.max_sessions = 3;
  session_store store(o);
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(new_session(store, "n", std::to_string(i)));
  // The read renews the oldest session, so the fourth one pushes out ids[1] and not ids[0].
  EXPECT_EQ(session(store, ids[0]).get("n"), "0");  // ids[1] is now the longest idle
  session extra(store, "");
  extra.set("n", "3");
  EXPECT_EQ(store.size(), 3u);
  EXPECT_EQ(session(store, ids[1]).get("n"), std::nullopt);
  EXPECT_EQ(session(store, ids[0]).get("n"), "0");
  EXPECT_EQ(session(store, ids[2]).get("n"), "2");
}

TEST(Session, IdleAndTooOldSessionsAreGoneAtTheirNextUse) {
  test_support::manual_steady_clock time;
  session_options o;
  o.max_idle = seconds(2);
  o.max_lifetime = seconds(10);
  o.clock = time.reader();
  session_store store(o);
  session s(store, "");
  s.set("login", "a@example.org");
  const auto id = id_of(*s.cookie_to_set());

  time.advance(seconds(1));
  EXPECT_EQ(session(store, id).get("login"), "a@example.org") << "used within the idle limit";
  // The limit is reached at exactly 2 s of idling, and the read that finds the session too old
  // also removes it, as the size shows.
  time.advance(seconds(2));
  EXPECT_EQ(session(store, id).get("login"), std::nullopt) << "idle 2 s: gone without a sweep";
  EXPECT_EQ(store.size(), 0u);

  session busy(store, "");
  busy.set("login", "b@example.org");
  const auto busy_id = id_of(*busy.cookie_to_set());
  // One second between uses never reaches the idle limit of 2 s, so the session gets to an age of
  // 9 s. The next second makes it 10 s old, and the lifetime ends it although it was just used.
  for (int i = 0; i < 9; ++i) {
    time.advance(seconds(1));
    EXPECT_EQ(session(store, busy_id).get("login"), "b@example.org") << i;
  }
  time.advance(seconds(1));
  EXPECT_EQ(session(store, busy_id).get("login"), std::nullopt) << "10 s old, however busy";
}

TEST(Session, SweepDropsSessionsPastTheirLifetime) {
  test_support::manual_steady_clock time;
  session_options o;
  o.max_lifetime = seconds(100);
  o.clock = time.reader();
  session_store store(o);
  session old(store, "");
  old.set("k", "old");
  time.advance(seconds(60));
  session young(store, "");
  young.set("k", "young");
  // The sweep is told that 110 s have passed since the start: old is past its 100 s, while young
  // is 50 s old. The clock itself stays at 60 s, so the read below still finds young.
  store.sweep(time.now() + seconds(50));
  EXPECT_EQ(store.size(), 1u);
  EXPECT_EQ(session(store, id_of(*young.cookie_to_set())).get("k"), "young");
}

// The store at its bound, as a table: each row a sequence of steps on a store that keeps two
// sessions of each kind, idle ones 100 s and any 150 s, and what is left after them.
TEST(Session, TheBoundKeepsEachKindApart) {
  // The bound of two holds for each kind by itself, so a store may hold four sessions in all. At
  // the bound an anonymous session replaces another anonymous one, while a protected one is
  // refused once no expired one can make room.
  struct step {
    char op;               // 'a': a new anonymous session, 's': a new signed-in one, 'p': protect,
                           // 'u': use, 't': let seconds pass
    std::string name;      // of the session; for 't' the seconds
    bool refused = false;  // the step throws session_store_full
  };
  struct row {
    const char* what;
    std::vector<step> steps;
    std::vector<std::string> alive, gone;
  };
  // In the idle row, s1 has been idle for 101 s when s3 comes, but s2 only for 41 s. In the
  // lifetime row, s1 was used 31 s before but is 151 s old, while s2 is 91 s old, so again s1
  // gives way.
  const row rows[] = {
      {"an anonymous one past the bound takes the place of the longest idle anonymous one",
       {{'a', "a1"}, {'a', "a2"}, {'u', "a1"}, {'a', "a3"}},
       {"a1", "a3"},
       {"a2"}},
      {"anonymous ones never take the place of signed-in ones",
       {{'s', "s1"}, {'s', "s2"}, {'a', "a1"}, {'a', "a2"}, {'a', "a3"}},
       {"s1", "s2", "a2", "a3"},
       {"a1"}},
      {"signed-in ones filling the store fail no anonymous write",
       {{'s', "s1"}, {'s', "s2"}, {'a', "a1"}},
       {"s1", "s2", "a1"},
       {}},
      {"a sign-in past the bound is refused; no signed-in one is evicted",
       {{'s', "s1"}, {'s', "s2"}, {'s', "s3", true}},
       {"s1", "s2"},
       {"s3"}},
      {"idle signed-in ones go before a sign-in is refused",
       {{'s', "s1"}, {'s', "s2"}, {'t', "60"}, {'u', "s2"}, {'t', "41"}, {'s', "s3"}},
       {"s2", "s3"},
       {"s1"}},
      {"signed-in ones past their lifetime go too, however busy",
       {{'s', "s1"},
        {'t', "60"},
        {'s', "s2"},
        {'u', "s1"},
        {'t', "60"},
        {'u', "s1"},
        {'u', "s2"},
        {'t', "31"},
        {'s', "s3"}},
       {"s2", "s3"},
       {"s1"}},
      {"protecting an anonymous one past the bound is refused and leaves it as it was",
       {{'s', "s1"}, {'s', "s2"}, {'a', "a1"}, {'p', "a1", true}},
       {"s1", "s2", "a1"},
       {}},
      {"a protected one leaves its anonymous place to others",
       {{'a', "a1"}, {'a', "a2"}, {'p', "a1"}, {'a', "a3"}},
       {"a1", "a2", "a3"},
       {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    test_support::manual_steady_clock time;
    session_options o;
    o.max_sessions = 2;
    o.max_idle = seconds(100);
    o.max_lifetime = seconds(150);
    o.clock = time.reader();
    session_store store(o);
    std::map<std::string, std::string> ids;  // name -> session id
    for (const auto& st : r.steps) {
      SCOPED_TRACE(std::string(1, st.op) + " " + st.name);
      bool refused = false;
      try {
        if (st.op == 'a' || st.op == 's') {
          session s(store, "");
          // A refusal leaves the block before the id is noted, so a refused session has no entry
          // in ids.
          if (st.op == 's') s.protect();
          s.set("name", st.name);
          ids[st.name] = id_of(*s.cookie_to_set());
        } else if (st.op == 'p') {
          session(store, ids.at(st.name)).protect();
        } else if (st.op == 'u') {
          EXPECT_EQ(session(store, ids.at(st.name)).get("name"), st.name);
        } else {
          time.advance(seconds(std::stoi(st.name)));
        }
      } catch (const session_store_full&) {
        refused = true;
      }
      // Compared after every step, so a refusal that was not expected fails the row just as a
      // missing one does.
      EXPECT_EQ(refused, st.refused);
    }
    for (const auto& name : r.alive) EXPECT_EQ(session(store, ids[name]).get("name"), name) << name;
    // A name without an id was refused at its creation and counts as gone; the others must no
    // longer be found in the store.
    for (const auto& name : r.gone)
      EXPECT_EQ(ids.count(name) ? session(store, ids[name]).get("name") : std::nullopt,
                std::nullopt)
          << name;
    // The count catches sessions left over that neither list names.
    EXPECT_EQ(store.size(), r.alive.size());
  }
}

TEST(Session, DestroyEndsTheSessionAndExpiresTheCookie) {
  session_store store;
  session s(store, "");
  s.set("login", "a@example.org");
  const auto id = id_of(*s.cookie_to_set());
  session again(store, id);
  // Ends the entry for every session object with this id, not just for the one that created it.
  // The cookie is then emptied and given Max-Age=0, which makes the browser drop it.
  again.destroy();
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(again.cookie_to_set(), "zuscoutsession=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax");
  EXPECT_EQ(session(store, id).get("login"), std::nullopt);

  session unknown(store, "gone-already");
  unknown.destroy();
  EXPECT_TRUE(unknown.cookie_to_set()) << "a stale cookie is expired too";
}

TEST(Session, ConcurrentUseKeepsTheStoreConsistent) {
  session_options o;
  o.max_sessions = 50;
  session_store store(o);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The store is shared by reference and is joined on before it goes out of scope; t is copied,
    // because the loop changes it while the threads run.
    threads.emplace_back([&store, t] {
      std::string id;
      for (int i = 0; i < 2000; ++i) {
        session s(store, id);
        // The thread and the round make the value unique, so content from another thread's session
        // or from an earlier round would be noticed.
        auto value = std::to_string(t) + ":" + std::to_string(i);
        s.set("k", value);
        if (i % 7 == 0) s.regenerate_id();
        // A cookie comes only when the id is new, after a creation, an eviction or the
        // regeneration in every seventh round. Otherwise the thread keeps the id it has.
        if (auto cookie = s.cookie_to_set()) id = id_of(*cookie);
        auto back = session(store, id).get("k");
        // Evicted by another thread's new sessions, or still this thread's own value.
        if (back) {
          EXPECT_EQ(*back, value);
        }
        if (i % 100 == 0) store.sweep();
      }
    });
  }
  // The threads have to end before the size is read and before the store they use is destroyed.
  for (auto& th : threads) th.join();
  EXPECT_LE(store.size(), 50u);
}

TEST(Session, RandomTokens) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    auto t = random_token();
    // 32 bytes are 256 bits, and at six bits a character that takes 43 characters without padding.
    EXPECT_EQ(t.size(), 43u);  // 32 bytes
    EXPECT_EQ(
        t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    seen.insert(t);
  }
  EXPECT_EQ(seen.size(), 100u);
  // 16 bytes are 128 bits and need 22 characters; asking for 4 bytes gives the same length, since
  // the request is raised to that minimum.
  EXPECT_EQ(random_token(16).size(), 22u);
  EXPECT_EQ(random_token(4).size(), 22u);  // never fewer than 128 bits
}

}  // namespace
