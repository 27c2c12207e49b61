// The connection one io_context shares among its callers (see client.hpp), and the state a
// client shares with all of its connections.
#pragma once

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/log/rate_limited.hpp"
#include "platform/redis/client.hpp"

namespace platform::redis {

// What a client's connections share: its options, whether the server is failing, the warnings.
struct client_state {
  explicit client_state(client_options o) : options(std::move(o)), warnings(options.warning_interval) {}

  // Lets a call through (probe: the one after a pause, which tries the server again), or
  // gives the error it is to fail with at once.
  std::optional<std::string> turned_away(bool& probe);
  void answered(bool probe);
  void failed(const std::string& error, bool probe);
  std::string where() const;

  const client_options options;
  log::rate_limited_warning warnings;

 private:
  std::atomic<bool> faulted_{false};
  std::mutex mutex_;
  bool probing_ = false;
  std::chrono::milliseconds backoff_{0};
  std::chrono::steady_clock::time_point retry_at_;
  std::string last_error_;
};

class lane {
 public:
  lane(asio::any_io_executor executor, std::shared_ptr<client_state> state);
  ~lane();

  // On the lane's io_context only.
  asio::awaitable<result> execute(const std::vector<command>& commands);

 private:
  struct connection;
  // A call waiting for its answers, in the order its commands went out; out is null (and done
  // empty) for the greeting (AUTH, SELECT) a connection starts with.
  struct waiter {
    std::size_t expected;
    result* out;
    asio::any_completion_handler<void()> done;
    std::chrono::steady_clock::time_point deadline;
    std::vector<reply> replies;
  };

  // Connects and greets, then reads (read_from) until the connection ends.
  asio::awaitable<void> connect();
  asio::awaitable<void> read_from(std::shared_ptr<connection> c);
  // Starts writing what is queued unless c is writing already; the write starts once the
  // handlers ready now have run, so the commands they queue meanwhile go out with it.
  void start_writing(const std::shared_ptr<connection>& c);
  asio::awaitable<void> write_queued(std::shared_ptr<connection> c);
  asio::awaitable<void> watch();
  void deliver(reply r);
  // Resumes the call of w with what it got (after the handler running now).
  void finish(waiter& w);
  // Ends the connection; every waiting call fails with error.
  void fail_all(const std::string& error);

  asio::any_io_executor executor_;
  std::shared_ptr<client_state> state_;
  std::shared_ptr<connection> current_;  // null: none, or being made (connecting_)
  bool connecting_ = false;
  std::string queued_;  // encoded commands not written yet
  std::deque<waiter> waiters_;
  asio::steady_timer watchdog_;
  bool watching_ = false;
};

}  // namespace platform::redis
