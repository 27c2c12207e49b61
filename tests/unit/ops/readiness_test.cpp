// Readiness checks: the failure list, and a probe that callers share.
#include "platform/ops/readiness.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <future>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using platform::ops::readiness_check;

// Runs an awaitable to its end on a context of its own.
template <class T>
T run(asio::awaitable<T> a) {
  asio::io_context io;
  // co_spawn only queues the coroutine. io.run() does the work and returns when none is left, so
  // the get() below finds the result ready, or rethrows what the coroutine threw.
  auto f = asio::co_spawn(io, std::move(a), asio::use_future);
  io.run();
  return f.get();
}

readiness_check answering(std::optional<std::string> outcome) {
  // The captured outcome lives in the lambda object and not in the coroutine's frame, so the check
  // must outlive the awaitable it returns.
  return [outcome]() -> asio::awaitable<std::optional<std::string>> { co_return outcome; };
}

TEST(Readiness, FailedChecksNameEachFailure) {
  const std::vector<platform::ops::named_check> checks{
      {"catalog", answering(std::nullopt)},
      {"sessions", answering("connection refused")},
      {"cache", answering("timed out")}};
  // A passed check adds no line; failures keep the order of the list, each ended by a newline.
  EXPECT_EQ(run(platform::ops::failed_checks(checks)),
            "sessions: connection refused\ncache: timed out\n");
  // The temporary list lives until the end of this full expression, and run() has finished the
  // coroutine by then.
  EXPECT_EQ(run(platform::ops::failed_checks({{"catalog", answering(std::nullopt)}})), "");
}

// A probe that takes a while and counts its runs.
struct slow_probe {
  // Atomic, because the probe runs on whichever caller's thread starts it.
  std::atomic<int> runs{0};
  std::optional<std::string> outcome;
  readiness_check check() {
    // The coroutine reads outcome and counts runs through this, so the slow_probe must outlive the
    // check and its runs.
    return [this]() -> asio::awaitable<std::optional<std::string>> {
      ++runs;
      // The 100 ms keep the first run open long enough for the other callers to arrive while it is
      // under way.
      asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::milliseconds(100));
      co_await timer.async_wait(asio::use_awaitable);
      co_return outcome;
    };
  }
};

TEST(Readiness, CallersOnManyThreadsShareOneProbe) {
  slow_probe probe;
  probe.outcome = "down";
  // With 60 seconds of freshness the result cannot go stale within the test, so a second run could
  // only come from callers that failed to share.
  platform::ops::cached_probe cached(probe.check(), std::chrono::seconds(60));
  constexpr int callers = 8;
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<std::future<std::optional<std::string>>> results;
  for (int i = 0; i < callers; ++i) {
    contexts.push_back(std::make_unique<asio::io_context>(1));
    // The work is queued before a thread runs the context; run() on an idle context would return
    // at once.
    results.push_back(asio::co_spawn(*contexts.back(), cached.result(), asio::use_future));
  }
  std::vector<std::thread> threads;
  for (auto& c : contexts) threads.emplace_back([&c] { c->run(); });
  for (auto& t : threads) t.join();
  for (auto& r : results) EXPECT_EQ(r.get(), "down");
  EXPECT_EQ(probe.runs, 1);
  // Fresh: answered from the cache.
  EXPECT_EQ(run(cached.result()), "down");
  EXPECT_EQ(probe.runs, 1);
}

TEST(Readiness, AStaleResultIsProbedAgain) {
  slow_probe probe;
  // With a lifetime of 0 ms a result is stale as soon as it is there, so the second call probes
  // again and sees the changed outcome.
  platform::ops::cached_probe cached(probe.check(), std::chrono::milliseconds(0));
  EXPECT_EQ(run(cached.result()), std::nullopt);
  probe.outcome = "down";
  EXPECT_EQ(run(cached.result()), "down");
  EXPECT_EQ(probe.runs, 2);
}

}  // namespace
