// Sessions in Redis, shared by every instance that uses the same server and key prefix.
//
// A session is a hash under <prefix><id>: the field "created" (milliseconds since the epoch)
// and one field "k:<key>" per value. Its TTL is the idle limit, capped by what is left of the
// lifetime. Opening a session is one round trip (HGETALL and PTTL, pipelined); committing is
// one more, in MULTI/EXEC, and only when something changed or the TTL is due for a refresh:
// a read refreshes it only once it has fallen by more than a twentieth of the idle limit, so
// a session idle for between 95% and 100% of the limit may already be gone. Rotating the id
// writes the content under the new key and deletes the old one. Redis has no session bound:
// protect() only creates the session where the memory store would.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/redis/client.hpp"
#include "platform/web/session.hpp"

namespace platform::web {

// The environment variable that holds the Redis password (none: no AUTH).
inline constexpr const char* redis_password_variable = "ZUSCOUT_REDIS_PASSWORD";

struct redis_session_options {
  redis::client_options client;
  std::string key_prefix = "zuscout:session:";
  // Creation times are wall-clock times, shared across instances.
  std::function<std::chrono::system_clock::time_point()> wall_clock = [] {
    return std::chrono::system_clock::now();
  };
};

class redis_session_store final : public session_backend {
 public:
  redis_session_store(session_options options, redis_session_options redis);

  const session_options& options() const override { return options_; }
  asio::awaitable<std::optional<session>> open(std::string id_from_cookie) override;
  session fresh() override;
  // A round trip away: nullopt.
  std::optional<session> open_at_once(std::string) override { return std::nullopt; }
  // PING.
  asio::awaitable<std::optional<std::string>> check() override;
  // Redis expires sessions itself.
  asio::awaitable<void> upkeep() override { co_return; }
  std::size_t size() const override { return 0; }

 private:
  friend class redis_session;
  std::string key_of(std::string_view id) const { return redis_.key_prefix + std::string(id); }

  session_options options_;
  redis_session_options redis_;
  redis::client client_;
};

}  // namespace platform::web
