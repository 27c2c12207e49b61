// A Redis client for coroutines on any executor: a small pool of connections served by a
// thread of its own, pipelined commands, connect and answer timeouts. When the server fails,
// callers get the error at once for a while (backing off from 100 ms to 5 s between attempts),
// the log gets one warning a minute at most, and the next attempt after the pause reconnects.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/rate_limited.hpp"
#include "platform/redis/connection.hpp"

namespace platform::redis {

struct client_options : connection_options {
  std::size_t connections = 8;
  std::chrono::milliseconds first_retry{100};
  std::chrono::milliseconds last_retry{5000};
  std::chrono::seconds warning_interval{60};
};

struct result {
  std::vector<reply> replies;  // one per command when ok
  std::string error;           // empty: the server answered every command
  bool ok() const { return error.empty(); }
};

class client {
 public:
  explicit client(client_options options);
  ~client();
  client(const client&) = delete;
  client& operator=(const client&) = delete;

  // Sends the commands in one write on one connection and reads their answers. A failure
  // (no connection, a timeout, a broken answer) comes back as the result's error; a stale
  // pooled connection is replaced once without the caller noticing.
  asio::awaitable<result> execute(std::vector<command> commands);
  // PING: nullopt when the server answers, else why not.
  asio::awaitable<std::optional<std::string>> ping();

  const client_options& options() const { return options_; }
  // Logs a fault its caller found in an answer, under the same limit as the client's own.
  void report_fault(std::string_view message) { warnings_.warn(message); }

 private:
  struct pool;
  asio::awaitable<result> execute_here(std::vector<command> commands);
  // On the connection of a slot taken from the pool (none: a new one), given back after.
  asio::awaitable<result> attempt(const std::vector<command>& commands,
                                  std::unique_ptr<connection> slot);

  client_options options_;
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::unique_ptr<pool> pool_;
  // Only touched on the client's thread.
  bool faulted_ = false, probing_ = false;
  std::chrono::milliseconds backoff_{0};
  std::chrono::steady_clock::time_point retry_at_;
  std::string last_error_;
  log::rate_limited_warning warnings_;
  std::thread thread_;
};

}  // namespace platform::redis
