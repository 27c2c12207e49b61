// Runs an awaitable to its end on this thread, for tests of coroutine code: on an io_context of
// its own, so work it leaves behind (a connection that stays open) ends with it, or on one the
// test keeps, so that such work lasts from one call to the next as on a server thread.
#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <chrono>
#include <future>

namespace test_support {

template <class T>
T run_to_end(boost::asio::io_context& context, boost::asio::awaitable<T> work) {
  context.restart();
  auto result = boost::asio::co_spawn(context, std::move(work), boost::asio::use_future);
  while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) context.run_one();
  return result.get();
}

template <class T>
T run_to_end(boost::asio::awaitable<T> work) {
  boost::asio::io_context context;
  return run_to_end(context, std::move(work));
}

// Runs what the io_context has to do (its timers, its connections' reads) for a while.
inline void run_for(boost::asio::io_context& context, std::chrono::milliseconds duration) {
  context.restart();
  context.run_for(duration);
}

}  // namespace test_support
