// Sessions in Redis, shared by every instance that uses the same server and key prefix.
//
// A session is a hash under <prefix><id>: the field "created" (milliseconds since the epoch)
// and one field "k:<key>" per value. Its TTL is the idle limit, capped by what is left of the
// lifetime. Opening a session is one round trip (HGETALL and PTTL, pipelined), or none when
// the server thread's session_cache holds it (its content, creation time and the deadline the
// TTL gave); committing is one more, in MULTI/EXEC, and only when something changed or the TTL is due for a refresh:
// a read refreshes it only once it has fallen by more than a twentieth of the idle limit, so
// a session idle for between 95% and 100% of the limit may already be gone (a read from the
// cache refreshes by the same rule). Rotating the id writes the content under the new key and
// deletes the old one; every commit drops the thread's cached copy of the keys it wrote. Redis has no session bound:
// protect() only creates the session where the memory store would.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/redis/client.hpp"
#include "platform/web/session.hpp"
#include "platform/web/session_cache.hpp"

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
  // Redis expires sessions itself; the upkeep counts the sessions now and then
  // (count_sessions), for the sessions gauge.
  asio::awaitable<void> upkeep() override;
  // The count of the last count_sessions: every instance sharing the store sees all sessions.
  std::size_t size() const override { return counted_.load(std::memory_order_relaxed); }
  // Counts the session keys under the prefix (not the used:<token> ones) with SCAN, a batch at
  // a time, so that Redis is never held up for long; false (the count kept) when the server did
  // not answer.
  asio::awaitable<bool> count_sessions();
  // SET NX with the ttl under <prefix>used:<token>, which no session id has.
  asio::awaitable<std::optional<bool>> use_once(std::string token,
                                                std::chrono::seconds ttl) override;

 private:
  friend class redis_session;
  std::string key_of(std::string_view id) const { return redis_.key_prefix + std::string(id); }
  // The cache of the server thread that runs executor.
  session_cache& cache_here(const asio::any_io_executor& executor);
  bool past_lifetime(std::chrono::system_clock::time_point created) const;

  session_options options_;
  redis_session_options redis_;
  redis::client client_;
  std::uint64_t id_;  // tells this store's caches from another's on one thread
  std::atomic<std::size_t> counted_{0};
};

}  // namespace platform::web
