// A Redis client for coroutines. Each io_context that calls it gets one connection of its own,
// shared by every caller there: commands go out as they come, the answers come back in order,
// so concurrent requests pipeline on it without waiting for each other (the server's threads
// each run an io_context: that makes one connection per thread). Connect and answer timeouts
// bound every call. When the server fails, callers get the error at once for a while (backing
// off from first_retry to last_retry between attempts), the log gets one warning per
// warning_interval at most, and the first call after the pause reconnects.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/redis/address.hpp"
#include "platform/redis/protocol.hpp"

namespace platform::redis {

namespace asio = boost::asio;

struct client_options {
  address where;
  std::string password;  // empty: no AUTH
  std::chrono::milliseconds connect_timeout{1000};
  std::chrono::milliseconds answer_timeout{1000};
  std::chrono::milliseconds first_retry{100};
  std::chrono::milliseconds last_retry{5000};
  std::chrono::seconds warning_interval{60};
};

struct result {
  std::vector<reply> replies;  // one per command when ok
  std::string error;           // empty: the server answered every command
  bool ok() const { return error.empty(); }
};

struct client_state;

class client {
 public:
  explicit client(client_options options);
  ~client();
  client(const client&) = delete;
  client& operator=(const client&) = delete;

  // Sends the commands together and reads their answers, on the connection of the caller's
  // io_context (which must run on one thread). A failure (no connection, a timeout, a broken
  // answer) comes back as the result's error and is logged, rate-limited; error answers are
  // answers.
  asio::awaitable<result> execute(std::vector<command> commands);
  // PING: nullopt when the server answers, else why not.
  asio::awaitable<std::optional<std::string>> ping();
  // Logs a fault its caller found in an answer, under the same limit as the client's own.
  void report_fault(std::string_view message);

 private:
  std::shared_ptr<client_state> state_;
  std::uint64_t id_;  // tells this client's connections from another's on one io_context
};

}  // namespace platform::redis
