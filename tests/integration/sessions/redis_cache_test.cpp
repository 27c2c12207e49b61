// What each server thread keeps of the Redis sessions it read: served again without a round
// trip, never older than a write another instance answered, and trusted only while the
// thread's invalidation feed hears from Redis.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <memory>

#include "platform/web/session_redis.hpp"
#include "session_client.hpp"

namespace {

using namespace platform::web;
using namespace std::chrono_literals;
using session_test::browser;

class RedisSessionCache : public ::testing::Test {
 protected:
  test_support::redis_server& redis = session_test::shared_redis();
  const std::string prefix = "cache:" + random_token(16) + ":";

  // A store as one instance of the portal has it; instances share the server and prefix.
  std::unique_ptr<redis_session_store> instance() const {
    redis_session_options r;
    r.client = redis.client_options();
    r.key_prefix = prefix;
    return std::make_unique<redis_session_store>(session_options{}, std::move(r));
  }

  // The session reads Redis has answered so far.
  long long reads_answered() const {
    const std::string stats = redis.command({"INFO", "commandstats"}).text;
    const std::string name = "cmdstat_hgetall:calls=";
    auto at = stats.find(name);
    return at == std::string::npos ? 0 : std::stoll(stats.substr(at + name.size()));
  }

  // Reads through b until one is served without asking Redis (the thread's feed is live and
  // holds the session), for at most 2 s.
  void until_cached(browser& b) const {
    for (int i = 0; i < 100; ++i) {
      b.get("login");
      const long long before = reads_answered();
      b.get("login");
      if (reads_answered() == before) return;
      session_test::idle(20ms, b.context);
    }
    FAIL() << "the thread never served the session from its cache";
  }
};

TEST_F(RedisSessionCache, AThreadReadsASessionOnceAndThenFromItsCache) {
  auto store = instance();
  browser b{*store, {}};
  b.request([](session& s) { s.set("login", "a@example.org"); });
  until_cached(b);
  const long long before = reads_answered();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(b.get("login"), "a@example.org");
  EXPECT_EQ(reads_answered(), before) << "no round trip for a session the thread holds";

  b.request([](session& s) { s.set("login", "b@example.org"); });
  EXPECT_EQ(b.get("login"), "b@example.org") << "the thread's own write replaced its copy";
  const std::string id = b.cookie;
  b.request([](session& s) { s.destroy(); });
  browser stale{*store, id};
  EXPECT_EQ(stale.get("login"), std::nullopt) << "a destroyed session is not served from the cache";
}

TEST_F(RedisSessionCache, TheFeedTracksInBroadcastModeRedirectedToItself) {
  auto store = instance();
  browser b{*store, {}};
  b.request([](session& s) { s.set("login", "a@example.org"); });
  until_cached(b);
  const std::string clients = redis.command({"CLIENT", "LIST", "TYPE", "pubsub"}).text;
  bool found = false;
  for (std::size_t start = 0; start < clients.size();) {
    const std::size_t end = std::min(clients.find('\n', start), clients.size());
    const std::string line = clients.substr(start, end - start);
    start = end + 1;
    const auto field = [&line](const std::string& name) {
      const auto at = line.find(" " + name + "=");
      if (at == std::string::npos) return std::string();
      const auto value = at + name.size() + 2;
      return line.substr(value, line.find(' ', value) - value);
    };
    const std::string id = line.substr(3, line.find(' ') - 3);  // "id=<n> ..."
    if (field("redir") == id && field("sub") == "1" &&
        field("flags").find('t') != std::string::npos &&
        field("flags").find('B') != std::string::npos)
      found = true;
  }
  EXPECT_TRUE(found) << "a subscribed connection tracking in broadcast mode for itself:\n"
                     << clients;
}

TEST_F(RedisSessionCache, AWriteAnsweredThroughOneInstanceIsSeenAtOnceThroughAnother) {
  // Two instances, each a server thread that runs only while it serves a request: what the
  // second sees can come from no reading of its feed but the one before a hit.
  auto first = instance(), second = instance();
  boost::asio::io_context first_thread(1), second_thread(1);
  browser writer{*first, {}, first_thread};
  writer.request([](session& s) { s.set("login", "0"); });
  browser reader{*second, writer.cookie, second_thread};
  until_cached(reader);

  constexpr int rounds = 300;
  const long long before = reads_answered();
  for (int i = 1; i <= rounds; ++i) {
    writer.request([i](session& s) { s.set("login", std::to_string(i)); });
    ASSERT_EQ(reader.get("login"), std::to_string(i)) << "round " << i;
    ASSERT_EQ(reader.get("login"), std::to_string(i)) << "round " << i << ", read again";
  }
  // Each round: the writer's read, the reader's first read after the change; the second is
  // served by the reader's thread.
  EXPECT_LE(reads_answered() - before, 2 * rounds + 10);
}

TEST_F(RedisSessionCache, AFeedThatLostItsConnectionEmptiesTheCache) {
  auto store = instance();
  browser b{*store, {}};
  b.request([](session& s) { s.set("login", "a@example.org"); });
  until_cached(b);
  // The feed's connection goes, then the session changes: no invalidation can reach the thread.
  redis.command({"CLIENT", "KILL", "TYPE", "pubsub"});
  redis.command({"HSET", prefix + b.cookie, "k:login", "changed@example.org"});
  EXPECT_EQ(b.get("login"), "changed@example.org");
  until_cached(b);  // the feed came back by itself
}

TEST_F(RedisSessionCache, AFlushEmptiesTheCache) {
  auto store = instance();
  browser b{*store, {}};
  b.request([](session& s) { s.set("login", "a@example.org"); });
  until_cached(b);
  redis.command({"FLUSHALL"});
  // A flush is announced while Redis runs the command, so its answer may overtake the
  // announcement (unlike a write's, see session_cache.hpp); the thread hears of it right after.
  session_test::idle(50ms);
  EXPECT_EQ(b.get("login"), std::nullopt);
}

TEST_F(RedisSessionCache, ASilentFeedIsTrustedOnlyForTheBound) {
  auto store = instance();
  browser b{*store, {}};
  b.request([](session& s) { s.set("login", "a@example.org"); });
  until_cached(b);
  redis.pause();
  session_test::idle(redis.client_options().answer_timeout + 100ms);
  auto opened = session_test::run(store->open(b.cookie));
  redis.resume();
  EXPECT_EQ(opened, std::nullopt) << "past the bound the thread asks Redis, which does not answer";
}

}  // namespace
