// The Redis client under many calls at once on one io_context: they share one connection and
// every call gets its own answers.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <future>
#include <vector>

#include "session_client.hpp"

namespace {

using platform::redis::client;
using platform::redis::command;

TEST(RedisClient, ConcurrentCallsPipelineAndEachGetsItsOwnAnswers) {
  auto& redis = session_test::shared_redis();
  client c(redis.client_options());
  const std::string prefix = "client:" + platform::web::random_token(16) + ":";
  // Other tests' server threads may keep connections of their own.
  const auto connections = [&redis] {
    auto clients = redis.command({"CLIENT", "LIST"}).text;
    return std::count(clients.begin(), clients.end(), '\n');
  };
  const auto before = connections();
  boost::asio::io_context context(1);
  constexpr int calls = 300;
  std::vector<std::future<std::string>> answers;
  for (int i = 0; i < calls; ++i) {
    const std::string key = prefix + std::to_string(i);
    answers.push_back(boost::asio::co_spawn(
        context,
        [&c, key, i]() -> boost::asio::awaitable<std::string> {
          std::vector<command> commands{{"SET", key, "value " + std::to_string(i)},
                                        {"GET", key},
                                        {"HGET", key, "field"}};
          auto r = co_await c.execute(std::move(commands));
          if (!r.ok()) co_return r.error;
          // HGET on a string key is an error answer, which is an answer like any other.
          co_return r.replies[1].text + "/" + (r.replies[2].is_error() ? "error" : "no error");
        },
        boost::asio::use_future));
  }
  while (std::any_of(answers.begin(), answers.end(), [](auto& f) {
    return f.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  })) {
    context.run_one();
  }
  for (int i = 0; i < calls; ++i)
    EXPECT_EQ(answers[i].get(), "value " + std::to_string(i) + "/error") << i;
  EXPECT_LE(connections(), before + 1) << "one connection for the context";
}

}  // namespace
