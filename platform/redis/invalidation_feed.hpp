// Redis's invalidation messages for the keys under a prefix, on a connection of their own: in
// RESP2 the connection turns on key tracking in broadcast mode (BCAST PREFIX), redirected to
// itself, and subscribes to __redis__:invalidate. From then on Redis tells it of every change
// to such a key (a write, a deletion, an expiry), by any client, and of a flush.
//
// A feed belongs to one io_context and is used on its thread only. It is live while it is
// subscribed and has heard from Redis (a message, or the answer to the PING it sends every
// quarter of the bound) within the bound; otherwise, and when the connection ends, it closes
// the connection, tells its owner that anything may have changed, and connects again after a
// pause (first_retry, doubling up to last_retry).
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/redis/client.hpp"
#include "platform/redis/protocol.hpp"

namespace platform::redis {

struct invalidation_handlers {
  std::function<void(std::string_view key)> changed;  // this key changed or is gone
  std::function<void()> anything_changed;             // a flush, or the feed lost track
};

class invalidation_feed {
 public:
  // bound: how long the feed may go without hearing from Redis and stay live.
  invalidation_feed(asio::any_io_executor executor, client_options options, std::string prefix,
                    std::chrono::milliseconds bound, invalidation_handlers handlers);
  ~invalidation_feed();
  invalidation_feed(const invalidation_feed&) = delete;
  invalidation_feed& operator=(const invalidation_feed&) = delete;

  // Hands what the connection has received already (read without waiting) to the handlers;
  // then the number of the live subscription, or 0 when the feed is not live. Whatever Redis
  // changed after a read that it answered while subscription n was live reaches the handlers
  // as long as this stays n.
  std::uint64_t drain();

 private:
  asio::awaitable<void> run();
  // Connects, turns tracking on and subscribes; an error text when that failed.
  asio::awaitable<std::optional<std::string>> subscribe();
  // The next answer during subscribe(), waiting for it until the deadline.
  asio::awaitable<std::optional<reply>> next_answer(std::chrono::steady_clock::time_point deadline);
  // Reads while live, sending a PING every quarter of the bound.
  asio::awaitable<void> listen();
  void handle(const reply& message);
  // Ends the connection and, when the feed was live, tells the owner that anything may have
  // changed; logs why, unless an attempt to subscribe failed as the one before.
  void lose_track(const std::string& why);

  asio::any_io_executor executor_;
  client_options options_;
  std::string prefix_;
  std::chrono::milliseconds bound_;
  invalidation_handlers handlers_;
  std::optional<asio::ip::tcp::socket> socket_;
  std::unique_ptr<reply_reader> reader_;
  std::uint64_t subscription_ = 0;  // the live subscription's number; 0: none
  std::uint64_t subscriptions_made_ = 0;
  std::chrono::steady_clock::time_point last_heard_;
  std::string last_failure_;  // why the feed last stopped or failed to subscribe
};

}  // namespace platform::redis
